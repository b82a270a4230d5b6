/*
 * Offers MD5, CRC-32 and cipher calls for bytes, text and files on top of CipherCore. Text is
 * first turned into bytes in the chosen encoding, so the same text can give different digests. An
 * asynchronous digest runs on a thread owned by a scene component, which polls for the result in
 * Update and then calls back. The text ciphers XOR the content with a mask, encrypt it in CBC mode
 * and write Base64, and decrypting undoes these steps in reverse.
 */
#include "framework/CryptUtils.h"

#include <charconv>
#include <stdexcept>

#include "engine/core/SceneObject.h"

using namespace CipherCore;

// Written when an asynchronous digest finishes; the direct Md5 calls leave it alone.
std::string CryptUtils::lastMd5Value;

// Entry i is the CRC remainder of the byte i, worked out bit by bit with the low bit first. CRC32
// can then advance a whole byte per lookup.
const std::array<uint32_t, 256> CryptUtils::crcTable = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        t[i] = c;
    }
    return t;
}();

// ---- asynchronous digest

CryptUtils::MD5Thread::~MD5Thread() {
    // Destroying a std::thread that is still joinable ends the program, so an early destruction
    // waits for the digest here.
    if (thread.joinable()) thread.join();
}

void CryptUtils::MD5Thread::Start() {
    std::promise<std::string> promise;
    result = promise.get_future();
    // The worker owns its input and its promise; it shares nothing else with the main thread.
    thread = std::thread([input = std::move(bytes), p = std::move(promise)]() mutable { p.set_value(Md5(input)); });
}

void CryptUtils::MD5Thread::Update() {
    // The zero wait only polls, so a frame is not held up while the digest runs. The future is not
    // valid before Start has run.
    if (!result.valid() || result.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return;
    thread.join();
    std::string digest = result.get();
    lastMd5Value = digest;
    // The callback and digest are moved into locals first, since the members are destroyed along
    // with the object on the next line.
    Md5Callback callback = std::move(onFinished);
    engine::DestroyImmediate(&gameObject());  // this component is gone after this line
    if (callback) callback(digest);
}

// ---- digests

std::string CryptUtils::Md5(const Bytes& bytes) { return UpperHex(CipherCore::Md5(bytes)); }
std::string CryptUtils::Md5(const std::string& text, TextEncoding encoding) { return Md5(EncodeText(text, encoding)); }
std::string CryptUtils::Md5FromFile(const std::string& path) { return Md5(ReadFile(path)); }

void CryptUtils::Md5Asyn(Bytes bytes, Md5Callback onfinished) {
    auto* obj = engine::SceneObject::Create("__MD5Thread__");
    // Keeps the worker alive across a scene change, so the callback is not lost with the old
    // scene.
    engine::DontDestroyOnLoad(obj);
    auto* worker = obj->AddComponent<MD5Thread>();
    // Start moves these bytes to the thread, so it must run after this assignment and not within
    // AddComponent.
    worker->bytes = std::move(bytes);
    worker->onFinished = std::move(onfinished);
}

void CryptUtils::Md5FromFileAsyn(const std::string& path, Md5Callback onfinished) {
    // The file is read on the calling thread, so a read error is thrown here before any worker
    // exists. Only the digest runs in the background.
    Md5Asyn(ReadFile(path), std::move(onfinished));
}

// Starts from all ones and inverts at the end, so empty input gives 0. The result is signed: a
// checksum with its top bit set, such as 0xCBF43926 for "123456789", comes back negative.
int32_t CryptUtils::CRC32(const Bytes& bytes) {
    uint32_t c = 0xFFFFFFFFu;
    for (uint8_t b : bytes) c = crcTable[(c ^ b) & 0xFF] ^ (c >> 8);
    return static_cast<int32_t>(c ^ 0xFFFFFFFFu);
}
int32_t CryptUtils::CRC32(const std::string& text, TextEncoding encoding) { return CRC32(EncodeText(text, encoding)); }
int32_t CryptUtils::CRC32FromFile(const std::string& path) { return CRC32(ReadFile(path)); }

std::string CryptUtils::CRC32Base64(const Bytes& bytes) {
    uint32_t c = static_cast<uint32_t>(CRC32(bytes));
    // The low byte goes first whatever the machine's byte order. Four bytes always make eight
    // characters ending in "==".
    return Base64Encode(Bytes{uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16), uint8_t(c >> 24)});
}
std::string CryptUtils::CRC32Base64(const std::string& text, TextEncoding encoding) {
    return CRC32Base64(EncodeText(text, encoding));
}
std::string CryptUtils::CRC32Base64FromFile(const std::string& path) { return CRC32Base64(ReadFile(path)); }

// ---- block ciphers

Bytes CryptUtils::TripleDESEncrypt(const Bytes& data, const std::string& key, const std::string& iv) {
    // Takes a key of 16 or 24 bytes and an IV of 8; the AES calls below take 16, 24 or 32 and an
    // IV of 16. Other lengths throw CryptoError.
    return CipherCore::Encrypt(Algorithm::TripleDES, Mode::CBC, key, iv, data);
}
Bytes CryptUtils::TripleDESDecrypt(const Bytes& data, const std::string& key, const std::string& iv) {
    return CipherCore::Decrypt(Algorithm::TripleDES, Mode::CBC, key, iv, data);
}
Bytes CryptUtils::AESEncrypt(const Bytes& data, const std::string& key, const std::string& iv) {
    return CipherCore::Encrypt(Algorithm::AES, Mode::CBC, key, iv, data);
}
Bytes CryptUtils::AESDecrypt(const Bytes& data, const std::string& key, const std::string& iv) {
    return CipherCore::Decrypt(Algorithm::AES, Mode::CBC, key, iv, data);
}

// ---- scrambled text ciphers

namespace {

struct Masks {
    uint8_t even, odd;
};
// The masks are part of the stored format: text encrypted with one pair does not decrypt correctly
// with another.
constexpr Masks kMasksC{0x5A, 0xA7};
constexpr Masks kMasksT{0x3C, 0xE1};

// XOR is its own inverse, so the same call scrambles and restores. With kMasksC the bytes 41 41
// become 1B E6, and a second pass gives 41 41 again.
void Scramble(Bytes& bytes, Masks m) {
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] ^= (i % 2 == 0) ? m.even : m.odd;
}

std::string EncryptText(Algorithm a, Masks m, const std::string& content, const std::string& pw, const std::string& iv) {
    Bytes bytes = ToBytes(content);
    Scramble(bytes, m);
    return Base64Encode(CipherCore::Encrypt(a, Mode::CBC, pw, iv, bytes));
}

std::string DecryptText(Algorithm a, Masks m, const std::string& content, const std::string& pw, const std::string& iv) {
    // A key or IV the cipher does not take is the caller's fault and throws; bad input does not.
    CheckKey(a, Mode::CBC, pw, iv);
    auto data = Base64Decode(content);
    if (!data) return "";
    Bytes bytes;
    try {
        // The key and IV lengths have passed CheckKey, so a CryptoError here comes from the data:
        // partial blocks or wrong padding.
        bytes = CipherCore::Decrypt(a, Mode::CBC, pw, iv, *data);
    } catch (const CryptoError&) {
        return "";
    }
    Scramble(bytes, m);
    std::string text = ToText(bytes);
    // A wrong key can still yield valid padding by chance, and this check catches results that are
    // not text. Encrypted empty content also decrypts to "", so callers cannot tell it from a
    // failure.
    return IsValidUtf8(text) ? text : "";
}

}  // namespace

std::string CryptUtils::EncryptC(const std::string& content, const std::string& pw, const std::string& iv) {
    return EncryptText(Algorithm::TripleDES, kMasksC, content, pw, iv);
}
std::string CryptUtils::DecryptC(const std::string& content, const std::string& pw, const std::string& iv) {
    return DecryptText(Algorithm::TripleDES, kMasksC, content, pw, iv);
}
std::string CryptUtils::EncryptT(const std::string& content, const std::string& pw, const std::string& iv) {
    return EncryptText(Algorithm::AES, kMasksT, content, pw, iv);
}
std::string CryptUtils::DecryptT(const std::string& content, const std::string& pw, const std::string& iv) {
    return DecryptText(Algorithm::AES, kMasksT, content, pw, iv);
}

std::string CryptUtils::Encrypt(const std::string& content, const std::string& pw, const std::string& iv, EncryptType type) {
    switch (type) {
        case EncryptType::C: return EncryptC(content, pw, iv);
        case EncryptType::T: return EncryptT(content, pw, iv);
        case EncryptType::N: return content;
    }
    // Reached for a value that is none of the three types, which ParseEncryptType can produce from
    // a number.
    return "";
}
std::string CryptUtils::Decrypt(const std::string& content, const std::string& pw, const std::string& iv, EncryptType type) {
    switch (type) {
        case EncryptType::C: return DecryptC(content, pw, iv);
        case EncryptType::T: return DecryptT(content, pw, iv);
        case EncryptType::N: return content;
    }
    return "";
}

// Accepts the exact letters C, T and N, or a whole decimal number. Lower case, blanks and trailing
// characters throw.
CryptUtils::EncryptType CryptUtils::ParseEncryptType(const std::string& text) {
    if (text == "C") return EncryptType::C;
    if (text == "T") return EncryptType::T;
    if (text == "N") return EncryptType::N;
    int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size())
        throw std::invalid_argument("'" + text + "' is not an encryption type");
    // The number is not compared with the known types; one that matches none makes Encrypt and
    // Decrypt return "".
    return static_cast<EncryptType>(value);
}

std::string CryptUtils::Encrypt(const std::string& content, const std::string& pw, const std::string& iv,
                                const std::string& encryptType) {
    return Encrypt(content, pw, iv, ParseEncryptType(encryptType));
}
std::string CryptUtils::Decrypt(const std::string& content, const std::string& pw, const std::string& iv,
                                const std::string& encryptType) {
    return Decrypt(content, pw, iv, ParseEncryptType(encryptType));
}
