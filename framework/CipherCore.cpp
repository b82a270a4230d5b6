/*
 * Encrypts and decrypts byte buffers with Crypto++ and supplies the digest, Base64, hex and text
 * conversions around that. Encrypt and Decrypt share Run, which checks the key, picks the cipher
 * class and passes the data through RunMode to Pump, where padding is handled. DecryptBase64 takes
 * a shorter path: it decodes into the caller's string and deciphers there, with a decryptor kept
 * per thread. On both paths Crypto++ exceptions leave as CryptoError. That kept decryptor is the
 * only state that lasts between calls.
 */
#include "framework/CipherCore.h"

// Must stand before the Crypto++ headers: md5.h declares the CryptoPP::Weak namespace used by Md5
// below only when this is set.
#define CRYPTOPP_ENABLE_NAMESPACE_WEAK 1
#include <cryptopp/aes.h>
#include <cryptopp/des.h>
#include <cryptopp/hmac.h>
#include <cryptopp/md5.h>
#include <cryptopp/modes.h>
#include <cryptopp/sha.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>

#include "engine/ui/Utf8.h"

namespace CipherCore {
namespace {

const char* Name(Algorithm a) {
    switch (a) {
        case Algorithm::DES: return "DES";
        case Algorithm::TripleDES: return "TripleDES";
        case Algorithm::AES: return "AES";
    }
    return "?";
}

bool KeyLengthOk(Algorithm a, size_t n) {
    switch (a) {
        case Algorithm::DES: return n == 8;
        case Algorithm::TripleDES: return n == 16 || n == 24;
        case Algorithm::AES: return n == 16 || n == 24 || n == 32;
    }
    return false;
}

// AES works on 16-byte blocks, DES and Triple DES on 8. The same figure is the IV length that CBC
// needs.
size_t BlockSize(Algorithm a) { return a == Algorithm::AES ? 16 : 8; }

// Whole blocks through the cipher, with PKCS7 padding added before encrypting and checked and
// taken off after decrypting.
Bytes Pump(bool encrypt, CryptoPP::StreamTransformation& t, const Bytes& data) {
    const size_t block = t.MandatoryBlockSize();
    Bytes out(data);
    // The padding is never empty. With 8-byte blocks, 5 bytes of data gain three bytes of 03, and
    // 8 bytes gain a whole block of 08, so decrypting can rely on the last byte being a count.
    if (encrypt) out.insert(out.end(), block - data.size() % block, uint8_t(block - data.size() % block));
    t.ProcessData(out.data(), out.data(), out.size());
    if (encrypt) return out;
    // Needs at least one byte, which Run ensures by refusing empty cipher text.
    const size_t pad = out.back();
    // The range tests come first because they keep end() - pad inside the buffer, which holds at
    // least one block.
    if (pad == 0 || pad > block || std::any_of(out.end() - static_cast<long>(pad), out.end(), [pad](uint8_t b) { return b != pad; }))
        throw CryptoPP::InvalidCiphertext("invalid PKCS #7 block padding found");
    out.resize(out.size() - pad);
    return out;
}

template <typename Cipher>
Bytes RunMode(bool encrypt, Mode m, std::string_view key, std::string_view iv, const Bytes& data) {
    auto k = reinterpret_cast<const CryptoPP::byte*>(key.data());
    auto v = reinterpret_cast<const CryptoPP::byte*>(iv.data());
    // ECB has no chaining value, so the IV is ignored on this branch.
    if (m == Mode::ECB) {
        if (encrypt) {
            typename CryptoPP::ECB_Mode<Cipher>::Encryption e(k, key.size());
            return Pump(true, e, data);
        }
        typename CryptoPP::ECB_Mode<Cipher>::Decryption d(k, key.size());
        return Pump(false, d, data);
    }
    if (encrypt) {
        typename CryptoPP::CBC_Mode<Cipher>::Encryption e(k, key.size(), v);
        return Pump(true, e, data);
    }
    typename CryptoPP::CBC_Mode<Cipher>::Decryption d(k, key.size(), v);
    return Pump(false, d, data);
}

Bytes Run(bool encrypt, Algorithm a, Mode m, std::string_view key, std::string_view iv, const Bytes& data) {
    // Has to come before any cipher is built: the CBC constructors get the IV as a bare pointer
    // without a length, so a short one would be read past its end.
    CheckKey(a, m, key, iv);
    if (!encrypt && (data.empty() || data.size() % BlockSize(a) != 0))
        throw CryptoError(std::string(Name(a)) + ": the cipher text is not whole blocks");
    try {
        switch (a) {
            case Algorithm::DES: return RunMode<CryptoPP::DES>(encrypt, m, key, iv, data);
            case Algorithm::TripleDES:
                // A 16-byte key selects two-key Triple DES, where the first key serves again for
                // the third step. A 24-byte key supplies three separate keys.
                if (key.size() == 16) return RunMode<CryptoPP::DES_EDE2>(encrypt, m, key, iv, data);
                return RunMode<CryptoPP::DES_EDE3>(encrypt, m, key, iv, data);
            case Algorithm::AES: return RunMode<CryptoPP::AES>(encrypt, m, key, iv, data);
        }
    } catch (const CryptoPP::Exception& e) {
        // This also catches the InvalidCiphertext that Pump throws for wrong padding, so callers
        // need to handle only CryptoError.
        throw CryptoError(std::string(Name(a)) + ": " + e.what());
    }
    throw CryptoError("unknown cipher");
}

// The ECB decryptor of the last key asked for, kept: setting a DES key up costs as much as
// deciphering a few dozen blocks.
struct KeptDecryptor {
    Algorithm algorithm = Algorithm::DES;
    std::string key;
    std::unique_ptr<CryptoPP::StreamTransformation> cipher;
};

// Splits Triple DES by key length exactly as Run does. The caller must have checked the length
// already.
std::unique_ptr<CryptoPP::StreamTransformation> MakeEcbDecryptor(Algorithm a, std::string_view key) {
    auto k = reinterpret_cast<const CryptoPP::byte*>(key.data());
    switch (a) {
        case Algorithm::DES: return std::make_unique<CryptoPP::ECB_Mode<CryptoPP::DES>::Decryption>(k, key.size());
        case Algorithm::TripleDES:
            if (key.size() == 16) return std::make_unique<CryptoPP::ECB_Mode<CryptoPP::DES_EDE2>::Decryption>(k, key.size());
            return std::make_unique<CryptoPP::ECB_Mode<CryptoPP::DES_EDE3>::Decryption>(k, key.size());
        case Algorithm::AES: return std::make_unique<CryptoPP::ECB_Mode<CryptoPP::AES>::Decryption>(k, key.size());
    }
    throw CryptoError("unknown cipher");
}

// One decryptor is kept per thread, so threads do not share a cipher object. ECB carries nothing
// from block to block, which lets it serve message after message without a reset. The reference
// holds until the same thread asks for another key or algorithm.
CryptoPP::StreamTransformation& EcbDecryptor(Algorithm a, std::string_view key) {
    thread_local KeptDecryptor kept;
    if (!kept.cipher || kept.algorithm != a || kept.key != key) {
        // Built before the algorithm and key are recorded: if construction throws, the old cipher
        // still matches the old key.
        kept.cipher = MakeEcbDecryptor(a, key);
        kept.algorithm = a;
        kept.key.assign(key);
    }
    return *kept.cipher;
}

// The value of each Base64 letter; kSpace for white space, kPad for '=', -1 for any other byte.
constexpr int8_t kSpace = -2;
constexpr int8_t kPad = -3;
constexpr std::array<int8_t, 256> kBase64Values = [] {
    std::array<int8_t, 256> v{};
    v.fill(-1);
    for (char c : {' ', '\t', '\r', '\n'}) v[static_cast<uint8_t>(c)] = kSpace;
    v['='] = kPad;
    const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (int i = 0; i < 64; ++i) v[static_cast<uint8_t>(alphabet[i])] = static_cast<int8_t>(i);
    return v;
}();

}  // namespace

void CheckKey(Algorithm a, Mode m, std::string_view key, std::string_view iv) {
    if (!KeyLengthOk(a, key.size()))
        throw CryptoError(std::string(Name(a)) + ": a key of " + std::to_string(key.size()) + " bytes is not accepted");
    if (m == Mode::CBC && iv.size() != BlockSize(a))
        throw CryptoError(std::string(Name(a)) + ": the IV must have " + std::to_string(BlockSize(a)) + " bytes, not " +
                          std::to_string(iv.size()));
}

Bytes Encrypt(Algorithm a, Mode m, std::string_view key, std::string_view iv, const Bytes& data) {
    return Run(true, a, m, key, iv, data);
}
Bytes Decrypt(Algorithm a, Mode m, std::string_view key, std::string_view iv, const Bytes& data) {
    return Run(false, a, m, key, iv, data);
}

// The Base64 bytes, the deciphered bytes and the final text all occupy `out` in turn, so no second
// buffer is needed.
bool DecryptBase64(Algorithm a, std::string_view key, std::string_view text, std::string& out) {
    CheckKey(a, Mode::ECB, key, "");
    const size_t block = BlockSize(a);
    // Empty data is refused too, since even an empty message encrypts to one block of padding.
    if (!Base64Decode(text, out) || out.empty() || out.size() % block != 0) {
        out.clear();
        return false;
    }
    try {
        auto* bytes = reinterpret_cast<CryptoPP::byte*>(out.data());
        EcbDecryptor(a, key).ProcessData(bytes, bytes, out.size());
    } catch (const CryptoPP::Exception& e) {
        out.clear();
        throw CryptoError(std::string(Name(a)) + ": " + e.what());
    }
    const size_t pad = static_cast<uint8_t>(out.back());
    // Applies the same padding rule as Pump but answers false instead of throwing. A last byte of
    // 03, for example, needs the last three bytes to be 03.
    if (pad == 0 || pad > block ||
        std::any_of(out.end() - static_cast<long>(pad), out.end(), [pad](char b) { return static_cast<uint8_t>(b) != pad; })) {
        out.clear();
        return false;
    }
    out.resize(out.size() - pad);
    return true;
}

Bytes ToBytes(std::string_view text) { return Bytes(text.begin(), text.end()); }
std::string ToText(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

std::string Base64Encode(const Bytes& bytes) {
    static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Rounds up to whole groups of three: 4 bytes give 6 / 3 * 4 = 8 characters.
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        // Three bytes form a 24-bit number that is cut into four 6-bit indexes, with missing bytes
        // left as zero. The single byte 0x4D gives indexes 19 and 16, hence "TQ==".
        uint32_t n = uint32_t(bytes[i]) << 16;
        if (i + 1 < bytes.size()) n |= uint32_t(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size()) n |= bytes[i + 2];
        out += alphabet[(n >> 18) & 63];
        out += alphabet[(n >> 12) & 63];
        out += i + 1 < bytes.size() ? alphabet[(n >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? alphabet[n & 63] : '=';
    }
    return out;
}

std::optional<Bytes> Base64Decode(std::string_view text) {
    std::string bytes;
    if (!Base64Decode(text, bytes)) return std::nullopt;
    return ToBytes(bytes);
}

bool Base64Decode(std::string_view text, std::string& out) {
    // Room for three bytes per four characters, plus one spare group. The string is cut to its
    // true length at the end.
    out.resize(text.size() / 4 * 3 + 3);
    const auto* in = reinterpret_cast<const uint8_t*>(text.data());
    const size_t size = text.size();
    size_t o = 0;
    int k = 0;    // letters of the current four
    int pad = 0;  // '=' seen; only '=' and white space may follow, up to the four's end
    bool ended = false;
    uint32_t n = 0;
    for (size_t i = 0; i < size;) {
        // The shortcut is open only between groups and before any '='. Otherwise it would split a
        // group that has been partly read or accept letters after the padding.
        if (k == 0 && pad == 0 && i + 4 <= size) {  // four letters at once, as nearly all are
            const int a = kBase64Values[in[i]], b = kBase64Values[in[i + 1]];
            const int c = kBase64Values[in[i + 2]], d = kBase64Values[in[i + 3]];
            // Every marker for a non-letter is negative, so one set sign bit in the OR shows that
            // at least one of the four is not a letter. Such a group goes through the
            // character-by-character path below.
            if ((a | b | c | d) >= 0) {
                const uint32_t four = uint32_t(a) << 18 | uint32_t(b) << 12 | uint32_t(c) << 6 | uint32_t(d);
                out[o++] = char(uint8_t(four >> 16));
                out[o++] = char(uint8_t(four >> 8));
                out[o++] = char(uint8_t(four));
                i += 4;
                continue;
            }
        }
        const int v = kBase64Values[in[i++]];
        if (v >= 0 && pad == 0 && !ended) {
            n = (n << 6) | uint32_t(v);
        } else if (v == kSpace) {
            continue;
        } else if (v == kPad && !ended && k >= 2) {  // '=' only in the last two places of the last four
            ++pad;
            // Shifting in six zero bits keeps the earlier letters in place. "TQ==" builds 0x4D0000
            // and writes 4D 00 00, and the two padding bytes are cut off after the loop.
            n <<= 6;
        } else {
            out.clear();
            return false;
        }
        if (++k == 4) {
            out[o++] = char(uint8_t(n >> 16));
            out[o++] = char(uint8_t(n >> 8));
            out[o++] = char(uint8_t(n));
            n = 0;
            k = 0;
            // Once a padded group is complete, only white space may follow.
            ended = pad > 0;
        }
    }
    // An unfinished group is an error, so "TQ" without its "==" is refused.
    if (k != 0) {
        out.clear();
        return false;
    }
    // Each '=' stands for one byte that was written but carries no data. "TWFuTQ==" writes 6 bytes
    // and keeps 4.
    out.resize(o - static_cast<size_t>(pad));
    return true;
}

std::string UpperHex(const Bytes& bytes) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (uint8_t b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

// Returns the 16 raw digest bytes; UpperHex turns them into text.
Bytes Md5(const Bytes& bytes) {
    Bytes out(CryptoPP::Weak::MD5::DIGESTSIZE);
    CryptoPP::Weak::MD5().CalculateDigest(out.data(), bytes.data(), bytes.size());
    return out;
}

Bytes HmacSha1(const Bytes& key, const Bytes& data) {
    CryptoPP::HMAC<CryptoPP::SHA1> mac(key.data(), key.size());
    Bytes out(mac.DigestSize());
    mac.CalculateDigest(out.data(), data.data(), data.size());
    return out;
}

bool IsValidUtf8(std::string_view text) {
    // Plain ASCII, eight bytes at a time, up to the first byte that needs decoding.
    size_t i = 0;
    for (uint64_t word = 0; i + sizeof word <= text.size(); i += sizeof word) {
        // Copied rather than read through a cast pointer, because the text need not be aligned for
        // a 64-bit read.
        std::memcpy(&word, text.data() + i, sizeof word);
        // The mask picks the top bit of each of the eight bytes, which is clear in ASCII. Byte
        // order makes no difference to the test.
        if (word & 0x8080808080808080ull) break;
    }
    while (i < text.size() && static_cast<uint8_t>(text[i]) < 0x80) ++i;
    // Everything before i is ASCII, so i is at the start of a code point and the decoder can begin
    // there.
    return engine::utf8::IsValid(text.substr(i));
}

Bytes EncodeText(std::string_view text, TextEncoding encoding) {
    // UTF-8 output is a plain copy of the input bytes, made before the validity check below.
    if (encoding == TextEncoding::UTF8) return ToBytes(text);
    // Checked up front, so the loop never meets the U+FFFD that Next substitutes for malformed
    // input.
    if (!engine::utf8::IsValid(text)) throw CryptoError("the text is not valid UTF-8");
    Bytes out;
    for (size_t i = 0; i < text.size();) {
        const uint32_t cp = engine::utf8::Next(text, i);
        if (encoding == TextEncoding::ASCII) {
            out.push_back(cp < 0x80 ? uint8_t(cp) : uint8_t('?'));
            continue;
        }
        auto unit = [&](uint32_t u) {
            out.push_back(uint8_t(u & 0xFF));
            out.push_back(uint8_t(u >> 8));
        };
        if (cp < 0x10000) unit(cp);
        else {
            // Code points above U+FFFF become a surrogate pair. U+1F600 less 0x10000 is 0xF600,
            // which splits into 0x3D and 0x200: units D83D and DE00, stored as 3D D8 00 DE.
            unit(0xD800 + ((cp - 0x10000) >> 10));
            unit(0xDC00 + ((cp - 0x10000) & 0x3FF));
        }
    }
    return out;
}

Bytes ReadFile(const std::string& path) {
    // Binary mode keeps line endings as they are, which digests and ciphers depend on.
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot open file '" + path + "'");
    Bytes data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) throw std::runtime_error("cannot read file '" + path + "'");
    return data;
}

}  // namespace CipherCore
