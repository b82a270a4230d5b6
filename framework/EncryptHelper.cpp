/*
 * Encrypts and decrypts text with DES or AES and gives digests as hexadecimal text, all on top of
 * CipherCore. The public ciphers settle key and algorithm, then go through EncryptText one way and
 * DecryptInto the other. Encrypting lets CryptoError out to the caller, while decrypting turns it
 * into an empty result.
 */
#include "framework/EncryptHelper.h"

#include "framework/CipherCore.h"
#include "framework/CipherKeys.h"

using namespace CipherCore;

namespace {

std::string EncryptText(Algorithm a, const std::string& key, const std::string& value) {
    // ECB takes no IV, hence the empty argument. Padding adds at least one byte: with DES, 5 bytes
    // of text fill one 8-byte block and give 12 Base64 characters, while 8 bytes need two blocks
    // and give 24.
    return Base64Encode(Encrypt(a, Mode::ECB, key, "", ToBytes(value)));
}

bool DecryptInto(Algorithm a, const std::string& key, std::string_view value, std::string& out) {
    try {
        // A wrong key can by chance leave valid padding; the UTF-8 check turns away most such
        // results.
        if (DecryptBase64(a, key, value, out) && IsValidUtf8(out)) return true;
    } catch (const CryptoError&) {
    }
    out.clear();
    return false;
}

std::string DecryptText(Algorithm a, const std::string& key, std::string_view value) {
    std::string text;
    DecryptInto(a, key, value, text);
    return text;
}

std::string OrDefault(const std::string& key, std::string (*builtIn)()) { return key.empty() ? builtIn() : key; }

}  // namespace

std::string EncryptHelper::DESEncrypt(const std::string& value, const std::string& deskey) {
    return EncryptText(Algorithm::DES, OrDefault(deskey, CipherKeys::DESKey), value);
}
std::string EncryptHelper::DESDecrypt(const std::string& value, const std::string& deskey) {
    return DecryptText(Algorithm::DES, OrDefault(deskey, CipherKeys::DESKey), value);
}
bool EncryptHelper::DESDecryptInto(std::string_view value, std::string& out, const std::string& deskey) {
    return DecryptInto(Algorithm::DES, OrDefault(deskey, CipherKeys::DESKey), value, out);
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

// Qualified because the bare name would find this class's own member first.
std::string EncryptHelper::Base64Encode(const std::string& value) { return CipherCore::Base64Encode(ToBytes(value)); }

std::string EncryptHelper::Base64Decode(const std::string& value) {
    std::string bytes;
    CipherCore::Base64Decode(value, bytes);
    return bytes;
}
