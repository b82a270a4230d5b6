/*
 * Checks the text-level DES, AES, digest and Base64 helpers against fixed results, and the Base64
 * and UTF-8 routines of CipherCore beneath them. Encrypting with a key of the wrong length throws,
 * while decrypting reports any failure as empty text or false. Decrypted bytes pass through
 * Base64, block length, padding and UTF-8 checks, and the tests supply input that fails at
 * different ones. The DES key in CipherKeys is shared state, so a test that replaces it must put
 * the built-in one back for the others.
 */
#include "framework/EncryptHelper.h"

#include <gtest/gtest.h>

#include <optional>

#include "framework/CipherCore.h"
#include "framework/CipherKeys.h"

namespace {

// Expected values computed with the openssl command-line tool.
struct CipherVector {
    const char* plain;
    const char* cipher;
};

// Output grows by whole 8-byte blocks: 5 bytes of text fill one block and give 12 Base64
// characters, 11 bytes fill two and give 24.
TEST(EncryptHelperTest, DesWithBuiltInKeyMatchesKnownVectors) {
    const CipherVector vectors[] = {
        {"hello", "CDuM2uPd1bI="},
        {"{\"root\":[]}", "TO1SbS295CPeREJ5e3z1Rg=="},
    };
    for (const auto& v : vectors) {
        EXPECT_EQ(EncryptHelper::DESEncrypt(v.plain), v.cipher) << v.plain;
        EXPECT_EQ(EncryptHelper::DESDecrypt(v.cipher), v.plain) << v.plain;
        EXPECT_EQ(EncryptHelper::DESEncrypt(v.plain, "Kp3$vRq8"), v.cipher) << "explicit key equals the built-in one";
    }
}

TEST(EncryptHelperTest, AesWithBuiltInKeyMatchesKnownVectors) {
    const CipherVector vectors[] = {
        {"hello", "DZ3aifm1fnC3UwUkNXYhVQ=="},
        {"", "BKY+C9kWXMmS2LQjwcBuxQ=="},
    };
    for (const auto& v : vectors) {
        EXPECT_EQ(EncryptHelper::AESEncrypt(v.plain), v.cipher) << v.plain;
        // An empty result is correct for the empty row, so the returned text alone can't tell a
        // failure from empty plain text.
        EXPECT_EQ(EncryptHelper::AESDecrypt(v.cipher), v.plain) << v.plain;
    }
}

TEST(EncryptHelperTest, RoundTripsUtf8WithOwnKeys) {
    const std::string text = "金币 x3 — ok";
    EXPECT_EQ(EncryptHelper::DESDecrypt(EncryptHelper::DESEncrypt(text, "abcdefgh"), "abcdefgh"), text);
    // A 32-byte key selects AES-256.
    const std::string aes32(32, 'k');
    EXPECT_EQ(EncryptHelper::AESDecrypt(EncryptHelper::AESEncrypt(text, aes32), aes32), text);
}

TEST(EncryptHelperTest, DecryptingGarbageGivesEmptyText) {
    const std::string des = EncryptHelper::DESEncrypt("some map text");
    const char* garbage[] = {
        "abc",                 // not Base64
        "CDuM2uPd1bI",         // truncated group
        "C=uM2uPd1bI=",        // '=' inside
        "CDuM2uPd",            // 6 bytes, not a whole block
        "AAAAAAAAAAA=",        // whole block, bad padding
        "",                    // nothing
    };
    for (const char* g : garbage) {
        EXPECT_EQ(EncryptHelper::DESDecrypt(g), "") << g;
        // The eight zero bytes are a whole DES block but only half an AES block, so the two
        // ciphers refuse that row for different reasons.
        EXPECT_EQ(EncryptHelper::AESDecrypt(g), "") << g;
    }
    // This key has a valid length, so the refusal comes from what the decrypted bytes look like.
    EXPECT_EQ(EncryptHelper::DESDecrypt(des, "wrongkey"), "");
    EXPECT_EQ(EncryptHelper::DESDecrypt(des, "short"), "") << "a key of the wrong length does not throw on decrypt";
}

// One buffer kept from text to text (as the map loader keeps it) holds each result whole, and
// nothing after a failure; a key that changes between calls is taken anew.
TEST(EncryptHelperTest, DecryptIntoAKeptBufferGivesEachTextWhole) {
    // Starting with 200 characters and going on to 2 would show a tail left over from the longer
    // text.
    const std::string longText(200, 'x');
    std::string out;
    EXPECT_TRUE(EncryptHelper::DESDecryptInto(EncryptHelper::DESEncrypt(longText), out));
    EXPECT_EQ(out, longText);
    EXPECT_TRUE(EncryptHelper::DESDecryptInto(EncryptHelper::DESEncrypt("hi", "abcdefgh"), out, "abcdefgh"));
    EXPECT_EQ(out, "hi");
    EXPECT_TRUE(EncryptHelper::DESDecryptInto("CDuM2uPd1bI=", out));
    EXPECT_EQ(out, "hello") << "the built-in key again";
    EXPECT_FALSE(EncryptHelper::DESDecryptInto("CDuM2uPd", out));
    EXPECT_EQ(out, "");
    // Filling the buffer again proves that the failing call empties it, since the failure before
    // had already left it empty.
    out = longText;
    EXPECT_FALSE(EncryptHelper::DESDecryptInto("CDuM2uPd1bI=", out, "wrongkey"));
    EXPECT_EQ(out, "");
    EXPECT_FALSE(EncryptHelper::DESDecryptInto("CDuM2uPd1bI=", out, "short")) << "a bad key does not throw";
}

TEST(EncryptHelperTest, DecryptRefusesBytesThatAreNotUtf8) {
    // A valid cipher text of the bytes FF FE under the built-in key.
    std::string bad = CipherCore::Base64Encode(CipherCore::Encrypt(CipherCore::Algorithm::DES, CipherCore::Mode::ECB,
                                                                   CipherKeys::DESKey(), "", Bytes{0xFF, 0xFE}));
    // Key, length and padding are all right here, so only the UTF-8 check can refuse: neither FF
    // nor FE occurs in valid UTF-8.
    EXPECT_EQ(EncryptHelper::DESDecrypt(bad), "");
}

TEST(EncryptHelperTest, EncryptWithKeyOfWrongLengthThrows) {
    // One byte short of the 8 that DES needs, and on the next line one short of the 16 for AES.
    EXPECT_THROW(EncryptHelper::DESEncrypt("x", "1234567"), CryptoError);
    EXPECT_THROW(EncryptHelper::AESEncrypt("x", "0123456789abcde"), CryptoError);
}

TEST(EncryptHelperTest, DigestsAndBase64) {
    EXPECT_EQ(EncryptHelper::MD5(""), "D41D8CD98F00B204E9800998ECF8427E");
    EXPECT_EQ(EncryptHelper::MD5("abc"), "900150983CD24FB0D6963F7D28E17F72");
    // Whatever the name suggests, the expected value is an HMAC-SHA1 digest: 40 hex digits, or 20
    // bytes, where MD5 would give 32 digits.
    EXPECT_EQ(EncryptHelper::HMACMD5("what do ya want for nothing?", "Jefe"), "EFFCDF6AE5EB2FA2D27416D5F184DF9C259A7C79");
    EXPECT_EQ(EncryptHelper::Base64Encode("hello"), "aGVsbG8=");
    EXPECT_EQ(EncryptHelper::Base64Decode("aGVsbG8="), "hello");
    EXPECT_EQ(EncryptHelper::Base64Decode("aGVsbG8"), "");
}

TEST(EncryptHelperTest, Base64ReadsPadsAndLineBreaksAndRefusesMisplacedPads) {
    // The optional keeps refused input (nullopt) apart from empty input, which decodes
    // successfully to no bytes.
    const struct {
        const char* text;
        std::optional<std::string> bytes;
    } cases[] = {
        {"aGk=", "hi"},
        {"aA==", "h"},
        {"aGVs\r\nbG8g d29y\tbGQ=\n", "hello world"},
        {"", ""},
        {"aA=a", std::nullopt},      // a letter after '='
        {"a===", std::nullopt},      // '=' in the first two places
        {"aA==aGk=", std::nullopt},  // '=' before the last four letters
        {"aGk", std::nullopt},       // not whole fours
        {"aG!=", std::nullopt},      // not a letter
        {"aGVsbG8gd29ybGQh", "hello world!"},
        {"aGVsbG8gd29ybGQ!", std::nullopt},  // not a letter after whole fours
    };
    for (const auto& c : cases) {
        const auto bytes = CipherCore::Base64Decode(c.text);
        // Must stop the test on a mismatch, because the comparison below dereferences the expected
        // value whenever decoding succeeded.
        ASSERT_EQ(bytes.has_value(), c.bytes.has_value()) << c.text;
        if (bytes) {
            EXPECT_EQ(CipherCore::ToText(*bytes), *c.bytes) << c.text;
        }
    }
}

// Long plain-ASCII stretches are passed over quickly; what follows them is still checked.
TEST(EncryptHelperTest, Utf8CheckLooksPastLongAsciiStretches) {
    // Seventeen letters leave one over after steps of 8 or 16 bytes, so the bytes that follow
    // don't start on a step boundary.
    const std::string a(17, 'a');
    const struct {
        std::string text;
        bool valid;
    } cases[] = {
        {a, true},
        {a + "\xC3\xA9" + a, true},
        {a + "\xFF", false},
        {a + "\xC3", false},  // cut short
        {"\xC3\xA9" + a + "\x80", false},
    };
    for (const auto& c : cases) EXPECT_EQ(CipherCore::IsValidUtf8(c.text), c.valid) << c.text.size();
}

TEST(EncryptHelperTest, KeySettingReplacesAndRestoresTheBuiltInKey) {
    CipherKeys::SetDESKey("abcdefgh");
    EXPECT_NE(EncryptHelper::DESEncrypt("hello"), "CDuM2uPd1bI=");
    // This text has nine characters, and any length other than eight is refused.
    CipherKeys::SetDESKey("too short");  // refused: the built-in key comes back
    EXPECT_EQ(EncryptHelper::DESEncrypt("hello"), "CDuM2uPd1bI=");
    CipherKeys::SetDESKey("");
    EXPECT_EQ(CipherKeys::DESKey(), "Kp3$vRq8");
}

}  // namespace
