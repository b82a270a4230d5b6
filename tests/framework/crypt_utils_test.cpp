/*
 * Pins the digests, checksums and ciphers of CryptUtils to known values, then checks bad input and
 * hashing in the background. The plain tests call static functions and need no setup. The
 * asynchronous ones use an engine fixture: a call starts a worker, the test ticks frames, and the
 * callback arrives during a tick on the test's own thread. Callbacks write to locals of the test,
 * so a test that starts a worker must wait for its result or reset the engine before it returns.
 */
#include "framework/CryptUtils.h"

#include <thread>

#include "engine/Engine.h"
#include "support/EngineTest.h"

namespace {

Bytes B(const std::string& s) { return Bytes(s.begin(), s.end()); }

TEST(CryptUtilsTest, Md5MatchesEncryptHelperAndEncodings) {
    EXPECT_EQ(CryptUtils::Md5(B("abc")), "900150983CD24FB0D6963F7D28E17F72");
    EXPECT_EQ(CryptUtils::Md5("abc"), "900150983CD24FB0D6963F7D28E17F72");
    // UTF-16LE "ab" = 61 00 62 00; ASCII turns "é" into "?".
    EXPECT_EQ(CryptUtils::Md5("ab", TextEncoding::Unicode), CryptUtils::Md5(Bytes{0x61, 0, 0x62, 0}));
    // The accented letter is two bytes in UTF-8 but gives one "?", so replacement goes by
    // character, not by byte.
    EXPECT_EQ(CryptUtils::Md5("é", TextEncoding::ASCII), CryptUtils::Md5("?"));
}

TEST(CryptUtilsTest, Crc32IsTheStandardCheckValue) {
    // The checksum comes back signed: 0xCBF43926 has its top bit set, so it reads as negative
    // until cast.
    EXPECT_EQ(static_cast<uint32_t>(CryptUtils::CRC32("123456789")), 0xCBF43926u);
    EXPECT_LT(CryptUtils::CRC32("123456789"), 0);
    EXPECT_EQ(CryptUtils::CRC32(Bytes{}), 0);
    // The bytes are encoded low byte first, so CB F4 39 26 goes in as 26 39 F4 CB.
    EXPECT_EQ(CryptUtils::CRC32Base64("123456789"), "Jjn0yw==");  // 26 39 F4 CB
}

struct CbcVector {
    bool aes;
    const char* key;
    const char* iv;
    const char* cipherBase64;  // of "hello world", from the openssl tool
};

TEST(CryptUtilsTest, CbcCiphersMatchKnownVectors) {
    // Key length picks the variant: 24 or 16 bytes for Triple-DES, 16 or 32 for AES. The iv is one
    // block, 8 or 16 bytes. The 11 bytes of text pad to 16 in each row, hence 24 Base64
    // characters.
    const CbcVector vectors[] = {
        {false, "0123456789abcdefghijklmn", "12345678", "fpGUzIJ6Ml25x2WFlxbMlw=="},
        {false, "0123456789abcdef", "12345678", "kKqlous6dJBeu9i8g1UWTw=="},
        {true, "0123456789abcdef", "abcdefghijklmnop", "qqFFyNlv5MdO3lY3hBC3Qg=="},
        {true, "0123456789abcdef0123456789abcdef", "abcdefghijklmnop", "byJb3px2bNKLW6zO6qoA2g=="},
    };
    for (const auto& v : vectors) {
        Bytes c = v.aes ? CryptUtils::AESEncrypt(B("hello world"), v.key, v.iv)
                        : CryptUtils::TripleDESEncrypt(B("hello world"), v.key, v.iv);
        EXPECT_EQ(CipherCore::Base64Encode(c), v.cipherBase64) << v.key;
        Bytes p = v.aes ? CryptUtils::AESDecrypt(c, v.key, v.iv) : CryptUtils::TripleDESDecrypt(c, v.key, v.iv);
        EXPECT_EQ(p, B("hello world")) << v.key;
    }
}

TEST(CryptUtilsTest, ByteCiphersThrowForBadLengthsAndBadInput) {
    EXPECT_THROW(CryptUtils::TripleDESEncrypt(B("x"), "short", "12345678"), CryptoError);
    EXPECT_THROW(CryptUtils::AESEncrypt(B("x"), "0123456789abcdef", "short"), CryptoError);
    // Ten bytes are no multiple of the 16-byte AES block.
    EXPECT_THROW(CryptUtils::AESDecrypt(B("not blocks"), "0123456789abcdef", "abcdefghijklmnop"), CryptoError);
}

TEST(CryptUtilsTest, TextCiphersRoundTripAndScramble) {
    const std::string key = "0123456789abcdefghijklmn", iv = "12345678";
    const std::string akey = "0123456789abcdef", aiv = "abcdefghijklmnop";
    const std::string text = "bounty: 3 gold ✓";
    std::string c = CryptUtils::EncryptC(text, key, iv);
    EXPECT_EQ(CryptUtils::DecryptC(c, key, iv), text);
    // The scramble makes it differ from plain Triple-DES of the same bytes.
    EXPECT_NE(c, CipherCore::Base64Encode(CryptUtils::TripleDESEncrypt(B(text), key, iv)));
    std::string t = CryptUtils::EncryptT(text, akey, aiv);
    EXPECT_EQ(CryptUtils::DecryptT(t, akey, aiv), text);
    // Unreadable text gives an empty string, while a key of the wrong length still throws, as the
    // last check shows.
    EXPECT_EQ(CryptUtils::DecryptC("garbage!", key, iv), "");
    EXPECT_EQ(CryptUtils::DecryptT(c, akey, aiv), "") << "a C text does not decrypt as T";
    EXPECT_THROW(CryptUtils::DecryptC(c, "short", iv), CryptoError);
}

TEST(CryptUtilsTest, EncryptByTypeAndTypeText) {
    const std::string key = "0123456789abcdef", iv = "12345678", aiv = "abcdefghijklmnop";
    EXPECT_EQ(CryptUtils::Encrypt("plain", key, iv, CryptUtils::EncryptType::N), "plain");
    EXPECT_EQ(CryptUtils::Decrypt("plain", key, iv, "N"), "plain");
    // A number outside the enum gives empty text, whether passed as a value or as digits. Text
    // that is neither a whole number nor an exact type letter throws instead.
    EXPECT_EQ(CryptUtils::Encrypt("plain", key, iv, static_cast<CryptUtils::EncryptType>(9)), "");
    EXPECT_EQ(CryptUtils::Encrypt("plain", key, iv, "9"), "");
    EXPECT_EQ(CryptUtils::Decrypt(CryptUtils::Encrypt("plain", key, iv, "1"), key, iv, "C"), "plain");
    EXPECT_EQ(CryptUtils::Decrypt(CryptUtils::Encrypt("plain", key, aiv, "T"), key, aiv, "2"), "plain");
    for (const char* bad : {"c", "", "Triple", "1x"})
        EXPECT_THROW(CryptUtils::Encrypt("plain", key, iv, bad), std::invalid_argument) << bad;
}

class CryptUtilsAsyncTest : public testing_support::EngineTest {
protected:
    // Ticks until `done` holds, with a generous bound so a stuck worker fails instead of hanging.
    void FramesUntil(const std::function<bool()>& done) {
        // The loop ends silently after 2000 ticks, so callers must check the result themselves.
        // The sleep gives the worker real time to run.
        for (int i = 0; i < 2000 && !done(); ++i) {
            Frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
};

TEST_F(CryptUtilsAsyncTest, FileDigestCallsBackOnceOnTheMainThread) {
    auto path = WriteFile("a.bin", "some downloaded bytes").string();
    int calls = 0;
    std::string got;
    std::thread::id caller;
    CryptUtils::Md5FromFileAsyn(path, [&](const std::string& md5) {
        ++calls;
        got = md5;
        caller = std::this_thread::get_id();
    });
    EXPECT_EQ(engine::SceneObject::FindAllNamed("__MD5Thread__").size(), 1u);
    FramesUntil([&] { return calls > 0; });
    // Extra frames after the first callback would expose a second one.
    Frames(3);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(got, CryptUtils::Md5FromFile(path));
    EXPECT_EQ(CryptUtils::lastMd5Value, got);
    EXPECT_EQ(caller, std::this_thread::get_id());
    EXPECT_TRUE(engine::SceneObject::FindAllNamed("__MD5Thread__").empty());
}

TEST_F(CryptUtilsAsyncTest, OverlappingDigestsEachGetTheirOwnResult) {
    std::string a, b;
    // The 1 MiB job is still likely to be running when the short one starts, so a result slot
    // shared by both would mix them up.
    CryptUtils::Md5Asyn(Bytes(1 << 20, 'a'), [&](const std::string& md5) { a = md5; });
    CryptUtils::Md5Asyn(B("abc"), [&](const std::string& md5) { b = md5; });
    FramesUntil([&] { return !a.empty() && !b.empty(); });
    EXPECT_EQ(a, CryptUtils::Md5(Bytes(1 << 20, 'a')));
    EXPECT_EQ(b, "900150983CD24FB0D6963F7D28E17F72");
}

TEST_F(CryptUtilsAsyncTest, MissingFileThrowsAndStartsNothing) {
    EXPECT_THROW(CryptUtils::Md5FromFileAsyn((tempDir() / "none.bin").string(), nullptr), std::runtime_error);
    EXPECT_THROW(CryptUtils::CRC32FromFile((tempDir() / "none.bin").string()), std::runtime_error);
    EXPECT_TRUE(engine::SceneObject::FindAllNamed("__MD5Thread__").empty());
}

TEST_F(CryptUtilsAsyncTest, EngineResetWhileHashingJoinsTheWorker) {
    bool called = false;
    // The callback holds a reference to a local, so none may arrive once the reset is done.
    CryptUtils::Md5Asyn(Bytes(1 << 22, 'z'), [&](const std::string&) { called = true; });
    Frames(1);  // the worker starts
    engine().Reset();
    EXPECT_FALSE(called);
}

}  // namespace
