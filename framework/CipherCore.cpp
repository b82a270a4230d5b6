#include "framework/CipherCore.h"

#define CRYPTOPP_ENABLE_NAMESPACE_WEAK 1
#include <cryptopp/aes.h>
#include <cryptopp/des.h>
#include <cryptopp/filters.h>
#include <cryptopp/hmac.h>
#include <cryptopp/md5.h>
#include <cryptopp/modes.h>
#include <cryptopp/sha.h>

#include <fstream>
#include <iterator>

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

size_t BlockSize(Algorithm a) { return a == Algorithm::AES ? 16 : 8; }

Bytes Pump(CryptoPP::StreamTransformation& t, const Bytes& data) {
    std::string out;
    CryptoPP::StreamTransformationFilter f(t, new CryptoPP::StringSink(out),
                                           CryptoPP::BlockPaddingSchemeDef::PKCS_PADDING);
    f.Put(data.data(), data.size());
    f.MessageEnd();
    return Bytes(out.begin(), out.end());
}

template <typename Cipher>
Bytes RunMode(bool encrypt, Mode m, std::string_view key, std::string_view iv, const Bytes& data) {
    auto k = reinterpret_cast<const CryptoPP::byte*>(key.data());
    auto v = reinterpret_cast<const CryptoPP::byte*>(iv.data());
    if (m == Mode::ECB) {
        if (encrypt) {
            typename CryptoPP::ECB_Mode<Cipher>::Encryption e(k, key.size());
            return Pump(e, data);
        }
        typename CryptoPP::ECB_Mode<Cipher>::Decryption d(k, key.size());
        return Pump(d, data);
    }
    if (encrypt) {
        typename CryptoPP::CBC_Mode<Cipher>::Encryption e(k, key.size(), v);
        return Pump(e, data);
    }
    typename CryptoPP::CBC_Mode<Cipher>::Decryption d(k, key.size(), v);
    return Pump(d, data);
}

Bytes Run(bool encrypt, Algorithm a, Mode m, std::string_view key, std::string_view iv, const Bytes& data) {
    CheckKey(a, m, key, iv);
    if (!encrypt && (data.empty() || data.size() % BlockSize(a) != 0))
        throw CryptoError(std::string(Name(a)) + ": the cipher text is not whole blocks");
    try {
        switch (a) {
            case Algorithm::DES: return RunMode<CryptoPP::DES>(encrypt, m, key, iv, data);
            case Algorithm::TripleDES:
                if (key.size() == 16) return RunMode<CryptoPP::DES_EDE2>(encrypt, m, key, iv, data);
                return RunMode<CryptoPP::DES_EDE3>(encrypt, m, key, iv, data);
            case Algorithm::AES: return RunMode<CryptoPP::AES>(encrypt, m, key, iv, data);
        }
    } catch (const CryptoPP::Exception& e) {
        throw CryptoError(std::string(Name(a)) + ": " + e.what());
    }
    throw CryptoError("unknown cipher");
}

int Base64Value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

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

Bytes ToBytes(std::string_view text) { return Bytes(text.begin(), text.end()); }
std::string ToText(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

std::string Base64Encode(const Bytes& bytes) {
    static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t i = 0; i < bytes.size(); i += 3) {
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
    std::string s;
    for (char c : text)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') s += c;
    if (s.size() % 4 != 0) return std::nullopt;
    Bytes out;
    out.reserve(s.size() / 4 * 3);
    for (size_t i = 0; i < s.size(); i += 4) {
        bool last = i + 4 == s.size();
        int pad = 0;
        uint32_t n = 0;
        for (size_t j = 0; j < 4; ++j) {
            char c = s[i + j];
            if (c == '=' && last && j >= 2) {
                ++pad;
                n <<= 6;
                continue;
            }
            int v = Base64Value(c);
            if (v < 0 || pad > 0) return std::nullopt;  // a letter after '=' too
            n = (n << 6) | uint32_t(v);
        }
        out.push_back(uint8_t(n >> 16));
        if (pad < 2) out.push_back(uint8_t(n >> 8));
        if (pad < 1) out.push_back(uint8_t(n));
    }
    return out;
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

bool IsValidUtf8(std::string_view text) { return engine::utf8::IsValid(text); }

Bytes EncodeText(std::string_view text, TextEncoding encoding) {
    if (encoding == TextEncoding::UTF8) return ToBytes(text);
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
            unit(0xD800 + ((cp - 0x10000) >> 10));
            unit(0xDC00 + ((cp - 0x10000) & 0x3FF));
        }
    }
    return out;
}

Bytes ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot open file '" + path + "'");
    Bytes data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) throw std::runtime_error("cannot read file '" + path + "'");
    return data;
}

}  // namespace CipherCore
