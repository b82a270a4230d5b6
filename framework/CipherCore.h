// Byte-level helpers shared by EncryptHelper and CryptUtils: block ciphers with PKCS7
// padding over Crypto++, digests, hex and Base64, and UTF-8 checks.
#pragma once
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

using Bytes = std::vector<uint8_t>;

// A key or IV of a length the cipher does not take, or input it cannot decrypt.
class CryptoError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class TextEncoding { UTF8, ASCII, Unicode };

namespace CipherCore {

enum class Algorithm { DES, TripleDES, AES };
enum class Mode { ECB, CBC };

// PKCS7-padded encryption; throws CryptoError for a bad key or IV length (or, decrypting,
// for input that is not whole blocks or whose padding is wrong).
void CheckKey(Algorithm a, Mode m, std::string_view key, std::string_view iv);
Bytes Encrypt(Algorithm a, Mode m, std::string_view key, std::string_view iv, const Bytes& data);
Bytes Decrypt(Algorithm a, Mode m, std::string_view key, std::string_view iv, const Bytes& data);
// Base64 cipher text (ECB, PKCS7) deciphered into `out`, which keeps its room from one call to
// the next; the key's schedule is kept while the same key comes again. False, `out` cleared,
// for text that is not Base64, not whole blocks or badly padded; throws CryptoError for a key
// of the wrong length.
bool DecryptBase64(Algorithm a, std::string_view key, std::string_view text, std::string& out);

Bytes ToBytes(std::string_view text);
std::string ToText(const Bytes& bytes);

std::string Base64Encode(const Bytes& bytes);
// Strict: whole groups of four, the standard alphabet, '=' only at the end; white space is skipped.
std::optional<Bytes> Base64Decode(std::string_view text);
// The same into `out` (its room kept); false, `out` cleared, for text that is not Base64.
bool Base64Decode(std::string_view text, std::string& out);

std::string UpperHex(const Bytes& bytes);
Bytes Md5(const Bytes& bytes);
Bytes HmacSha1(const Bytes& key, const Bytes& data);

bool IsValidUtf8(std::string_view text);
// The bytes of UTF-8 text in another encoding (ASCII turns every other character into '?',
// Unicode is UTF-16 little-endian); throws CryptoError for text that is not UTF-8.
Bytes EncodeText(std::string_view text, TextEncoding encoding);
// Reads a whole file; throws std::runtime_error naming the file when it cannot.
Bytes ReadFile(const std::string& path);

}  // namespace CipherCore
