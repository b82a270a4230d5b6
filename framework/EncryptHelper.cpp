#include "framework/EncryptHelper.h"

#include "framework/CipherCore.h"
#include "framework/CipherKeys.h"

using namespace CipherCore;

namespace {

std::string EncryptText(Algorithm a, const std::string& key, const std::string& value) {
    return Base64Encode(Encrypt(a, Mode::ECB, key, "", ToBytes(value)));
}

std::string DecryptText(Algorithm a, const std::string& key, const std::string& value) {
    auto bytes = Base64Decode(value);
    if (!bytes) return "";
    try {
        std::string text = ToText(Decrypt(a, Mode::ECB, key, "", *bytes));
        return IsValidUtf8(text) ? text : "";
    } catch (const CryptoError&) {
        return "";
    }
}

std::string OrDefault(const std::string& key, std::string (*builtIn)()) { return key.empty() ? builtIn() : key; }

}  // namespace

std::string EncryptHelper::DESEncrypt(const std::string& value, const std::string& deskey) {
    return EncryptText(Algorithm::DES, OrDefault(deskey, CipherKeys::DESKey), value);
}
std::string EncryptHelper::DESDecrypt(const std::string& value, const std::string& deskey) {
    return DecryptText(Algorithm::DES, OrDefault(deskey, CipherKeys::DESKey), value);
}
std::string EncryptHelper::AESEncrypt(const std::string& value, const std::string& aeskey) {
    return EncryptText(Algorithm::AES, OrDefault(aeskey, CipherKeys::AESKey), value);
}
std::string EncryptHelper::AESDecrypt(const std::string& value, const std::string& aeskey) {
    return DecryptText(Algorithm::AES, OrDefault(aeskey, CipherKeys::AESKey), value);
}

std::string EncryptHelper::MD5(const std::string& value) { return UpperHex(Md5(ToBytes(value))); }

std::string EncryptHelper::HMACMD5(const std::string& value, const std::string& hmacKey) {
    return UpperHex(HmacSha1(ToBytes(hmacKey), ToBytes(value)));
}

std::string EncryptHelper::Base64Encode(const std::string& value) { return CipherCore::Base64Encode(ToBytes(value)); }

std::string EncryptHelper::Base64Decode(const std::string& value) {
    auto bytes = CipherCore::Base64Decode(value);
    return bytes ? ToText(*bytes) : "";
}
