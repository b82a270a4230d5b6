// Text ciphers for game data: DES and AES (ECB, PKCS7) over UTF-8 text with Base64 cipher
// text, MD5 and HMAC-SHA1 digests. The map files are encrypted with the DES pair and the
// built-in key (CipherKeys).
//   std::string secret = EncryptHelper::DESEncrypt(json);   // json == DESDecrypt(secret)
#pragma once
#include <string>
#include <string_view>

class EncryptHelper {
public:
    // An empty key means the built-in one. Throws CryptoError for a key whose UTF-8 bytes
    // the cipher does not take (DES: 8; AES: 16, 24 or 32).
    static std::string DESEncrypt(const std::string& value, const std::string& deskey = "");
    // "" for text that is not Base64, a wrong key, bad padding or a result that is not UTF-8.
    static std::string DESDecrypt(const std::string& value, const std::string& deskey = "");
    // The same into `out`, which keeps its room from one call to the next; false (and "") as above.
    static bool DESDecryptInto(std::string_view value, std::string& out, const std::string& deskey = "");
    static std::string AESEncrypt(const std::string& value, const std::string& aeskey = "");
    static std::string AESDecrypt(const std::string& value, const std::string& aeskey = "");

    // 32 upper-case hex digits.
    static std::string MD5(const std::string& value);
    // HMAC-SHA1 (the name is historical), 40 upper-case hex digits.
    static std::string HMACMD5(const std::string& value, const std::string& hmacKey);

    static std::string Base64Encode(const std::string& value);
    // "" for text that is not Base64.
    static std::string Base64Decode(const std::string& value);
};
