/*
 * Tests two separate stores of settings. CPlayerPrefs sits on the engine's preferences file and
 * keeps doubles there as text, so its tests check exact round trips and unreadable numbers.
 * QelPlayerPrefs is a static store that can be written to and replaced from JSON. They differ when
 * a key holds another type: the first gives a zero or empty value, the second the caller's
 * default.
 */
#include "framework/CPlayerPrefs.h"
#include "framework/QelPlayerPrefs.h"

#include <cmath>
#include <limits>

#include "engine/services/PlayerPrefs.h"
#include "support/EngineTest.h"

namespace {

class CPlayerPrefsTest : public testing_support::EngineTest {
protected:
    // Closes the file and opens it again, so later reads come from disk. The path has to be taken
    // while the store is still open.
    void Reopen() {
        auto file = engine::PlayerPrefs::FilePath();
        engine::PlayerPrefs::Close();
        engine::PlayerPrefs::Open(file);
    }
};

TEST_F(CPlayerPrefsTest, EveryTypeRoundTripsAcrossAReopen) {
    // A double would round this to 2 to the power of 53 and lose the 1.
    const int64_t big = (int64_t(1) << 53) + 1;  // not representable as a double
    CPlayerPrefs::SetInt("i", -7);
    CPlayerPrefs::SetBool("b", true);
    CPlayerPrefs::SetString("s", "silver");
    CPlayerPrefs::SetLong("l", big);
    // The smallest value has no positive counterpart, so parsing the digits first and negating
    // afterwards would overflow.
    CPlayerPrefs::SetLong("lmin", std::numeric_limits<int64_t>::min());
    CPlayerPrefs::SetFloat("f", 0.1f);
    CPlayerPrefs::SetDouble("d", 0.1);
    CPlayerPrefs::SetDouble("dmax", std::numeric_limits<double>::max());
    // Writes the values out before the store is closed and reopened.
    CPlayerPrefs::Save();
    Reopen();
    EXPECT_EQ(CPlayerPrefs::GetInt("i"), -7);
    EXPECT_TRUE(CPlayerPrefs::GetBool("b", false));
    EXPECT_EQ(CPlayerPrefs::GetString("s"), "silver");
    EXPECT_EQ(CPlayerPrefs::GetLong("l"), big);
    EXPECT_EQ(CPlayerPrefs::GetLong("lmin"), std::numeric_limits<int64_t>::min());
    // Compared exactly, so the stored form must keep every bit of the float.
    EXPECT_EQ(CPlayerPrefs::GetFloat("f"), 0.1f);
    EXPECT_EQ(CPlayerPrefs::GetDouble("d"), 0.1);
    EXPECT_EQ(CPlayerPrefs::GetDouble("dmax"), std::numeric_limits<double>::max());
    EXPECT_EQ(engine::PlayerPrefs::GetString("d"), "0.1") << "stored as invariant round-trip text";
}

TEST_F(CPlayerPrefsTest, MissingKeysReadTheirDefaults) {
    EXPECT_FALSE(CPlayerPrefs::GetBool("none", false));
    EXPECT_TRUE(CPlayerPrefs::GetBool("none", true));
    EXPECT_EQ(CPlayerPrefs::GetInt("none", 5), 5);
    EXPECT_EQ(CPlayerPrefs::GetString("none", "x"), "x");
    EXPECT_EQ(CPlayerPrefs::GetLong("none", 9), 9);
    EXPECT_EQ(CPlayerPrefs::GetFloat("none", 1.5f), 1.5f);
    EXPECT_EQ(CPlayerPrefs::GetDouble("none", 2.5), 2.5);
    // A missing key is normal and must not be logged, unlike text that can't be parsed.
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(CPlayerPrefsTest, OtherTypesAndFlagValues) {
    engine::PlayerPrefs::SetInt("two", 2);
    EXPECT_FALSE(CPlayerPrefs::GetBool("two", true)) << "only 1 reads as true";
    CPlayerPrefs::SetString("text", "abc");
    // The default of 4 applies only to a missing key; one that holds text reads as 0.
    EXPECT_EQ(CPlayerPrefs::GetInt("text", 4), 0);
    EXPECT_EQ(CPlayerPrefs::GetString("two", "x"), "");
}

struct BadNumber {
    const char* stored;
};

TEST_F(CPlayerPrefsTest, TextThatIsNotANumberReadsTheDefaultAndLogs) {
    const BadNumber cases[] = {{""}, {"abc"}, {"12x"}, {"1.5.2"}, {"--3"}};
    for (const auto& c : cases) {
        // Cleared for each case, so that the count of 2 stands for one line from GetLong and one
        // from GetFloat.
        log.Clear();
        CPlayerPrefs::SetString("k", c.stored);
        EXPECT_EQ(CPlayerPrefs::GetLong("k", 11), 11) << c.stored;
        EXPECT_EQ(CPlayerPrefs::GetFloat("k", 2.5f), 2.5f) << c.stored;
        EXPECT_EQ(log.Count("CPlayerPrefs: key 'k'"), 2) << c.stored;
    }
    CPlayerPrefs::SetString("k", "abc");
    EXPECT_EQ(CPlayerPrefs::GetDouble("k", 3.5), 3.5);
    // Empty text is a bad number for long and float but a plain 0 for double.
    CPlayerPrefs::SetString("k", "");
    EXPECT_EQ(CPlayerPrefs::GetDouble("k", 3.5), 0.0) << "an empty double reads 0";
}

TEST_F(CPlayerPrefsTest, NumbersWithBlanksOrPlusStillParse) {
    CPlayerPrefs::SetString("k", " +42 ");
    EXPECT_EQ(CPlayerPrefs::GetLong("k"), 42);
    EXPECT_EQ(CPlayerPrefs::StringToDouble("1e3"), 1000.0);
    EXPECT_EQ(CPlayerPrefs::StringToDouble(""), 0.0);
    // One third has no exact decimal form, so the text must carry enough digits to give back the
    // same double.
    EXPECT_EQ(CPlayerPrefs::StringToDouble(CPlayerPrefs::DoubleToString(1.0 / 3.0)), 1.0 / 3.0);
}

TEST(QelPlayerPrefsTest, ReadsNeedTheStoredKind) {
    // The store is static and has no fixture, so each test starts by emptying it.
    QelPlayerPrefs::Clear();
    QelPlayerPrefs::SetInt("n", 1);
    QelPlayerPrefs::SetFloat("f", 0.5f);
    QelPlayerPrefs::SetString("s", "t");
    EXPECT_EQ(QelPlayerPrefs::GetFloat("n"), 0.0f) << "an int is not a float";
    EXPECT_EQ(QelPlayerPrefs::GetInt("f", 3), 3);
    EXPECT_EQ(QelPlayerPrefs::GetInt("n"), 1);
    EXPECT_EQ(QelPlayerPrefs::GetFloat("f"), 0.5f);
    EXPECT_EQ(QelPlayerPrefs::GetString("s"), "t");
    EXPECT_EQ(QelPlayerPrefs::GetString("n", "d"), "d");
}

TEST(QelPlayerPrefsTest, SerializeReplacesOnlyWithAnObject) {
    QelPlayerPrefs::Clear();
    QelPlayerPrefs::SetFloat("f", 1.0f);
    std::string saved = QelPlayerPrefs::ToJson();
    // Replaces the whole store rather than merging into it, which is why "f" is gone.
    QelPlayerPrefs::Serialize(std::string("{\"a\":2}"));
    EXPECT_FALSE(QelPlayerPrefs::HasKey("f"));
    EXPECT_EQ(QelPlayerPrefs::GetInt("a"), 2);
    QelPlayerPrefs::Serialize(std::string("[1,2"));
    // Valid JSON but not an object, so it is refused just like the cut-off text above.
    QelPlayerPrefs::Serialize(nlohmann::json::array());
    EXPECT_EQ(QelPlayerPrefs::GetInt("a"), 2) << "bad input leaves the store as it was";
    QelPlayerPrefs::Serialize(saved);
    // Needs the float to be written so that it can be told from an int, because GetFloat does not
    // accept an int.
    EXPECT_EQ(QelPlayerPrefs::GetFloat("f"), 1.0f) << "a float written out reads back as a float";
    QelPlayerPrefs::Clear();
}

}  // namespace
