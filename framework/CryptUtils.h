// Digests and ciphers with caller-supplied keys: MD5 and CRC-32 of text, bytes and files,
// Triple-DES and AES in CBC mode, two scrambled text ciphers, and an MD5 of bytes or a file
// computed on a worker thread and handed back on the main thread:
//   CryptUtils::Md5FromFileAsyn(path, [](const std::string& md5) { ... });   // next frames
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <future>
#include <string>
#include <thread>

#include "engine/core/Component.h"
#include "framework/CipherCore.h"

class CryptUtils {
public:
    enum class EncryptType { C = 1, T = 2, N = 3 };
    using Md5Callback = std::function<void(const std::string&)>;

    // Polls its worker each frame; calls back and removes its object once the worker is done.
    class MD5Thread : public engine::Component {
        COMPONENT(MD5Thread)
    public:
        ~MD5Thread() override;
        Md5Callback onFinished;
        Bytes bytes;
        void Start() override;
        void Update() override;

    private:
        std::thread thread;
        std::future<std::string> result;
    };

    // The digest most recently handed back by Md5Asyn (main thread only).
    static std::string lastMd5Value;
    // The CRC-32 table of the reflected polynomial 0xEDB88320.
    static const std::array<uint32_t, 256> crcTable;

    // 32 upper-case hex digits.
    static std::string Md5(const Bytes& bytes);
    static std::string Md5(const std::string& text, TextEncoding encoding = TextEncoding::UTF8);
    // Throws std::runtime_error when the file cannot be read.
    static std::string Md5FromFile(const std::string& path);
    // Each request gets its own worker and its own result, so digests may overlap.
    static void Md5Asyn(Bytes bytes, Md5Callback onfinished);
    // Reads the file here (throwing as Md5FromFile does, with nothing started), then Md5Asyn.
    static void Md5FromFileAsyn(const std::string& path, Md5Callback onfinished);

    // Standard CRC-32 as a signed 32-bit value; 0 for no bytes.
    static int32_t CRC32(const Bytes& bytes);
    static int32_t CRC32(const std::string& text, TextEncoding encoding = TextEncoding::UTF8);
    static int32_t CRC32FromFile(const std::string& path);
    // The CRC's four bytes, least significant first, in Base64.
    static std::string CRC32Base64(const Bytes& bytes);
    static std::string CRC32Base64(const std::string& text, TextEncoding encoding = TextEncoding::UTF8);
    static std::string CRC32Base64FromFile(const std::string& path);

    // CBC with PKCS7; key and iv are ASCII text (Triple-DES: 16 or 24 and 8 characters;
    // AES: 16, 24 or 32 and 16). Throw CryptoError for other lengths and for input that
    // does not decrypt.
    static Bytes TripleDESEncrypt(const Bytes& data, const std::string& key, const std::string& iv);
    static Bytes TripleDESDecrypt(const Bytes& data, const std::string& key, const std::string& iv);
    static Bytes AESEncrypt(const Bytes& data, const std::string& key, const std::string& iv);
    static Bytes AESDecrypt(const Bytes& data, const std::string& key, const std::string& iv);

    // Scrambled UTF-8 text, encrypted, in Base64. Decrypting text that is not such a cipher
    // text gives ""; a key or IV of a wrong length throws CryptoError either way.
    static std::string EncryptC(const std::string& content, const std::string& pw, const std::string& iv);
    static std::string DecryptC(const std::string& content, const std::string& pw, const std::string& iv);
    static std::string EncryptT(const std::string& content, const std::string& pw, const std::string& iv);
    static std::string DecryptT(const std::string& content, const std::string& pw, const std::string& iv);

    // C: EncryptC, T: EncryptT, N: content unchanged; any other value "".
    static std::string Encrypt(const std::string& content, const std::string& pw, const std::string& iv, EncryptType type);
    static std::string Decrypt(const std::string& content, const std::string& pw, const std::string& iv, EncryptType type);
    // The type as a name ("C", "T", "N", exact case) or a number; throws std::invalid_argument
    // for anything else.
    static std::string Encrypt(const std::string& content, const std::string& pw, const std::string& iv,
                               const std::string& encryptType);
    static std::string Decrypt(const std::string& content, const std::string& pw, const std::string& iv,
                               const std::string& encryptType);
    static EncryptType ParseEncryptType(const std::string& text);
};
