// The settings store: values survive a reopen, odd keys are data, a corrupt file is set aside.
#include <fstream>

#include "engine/Engine.h"
#include "support/EngineTest.h"

using namespace engine;

namespace {

class CorePrefs : public testing_support::EngineTest {
protected:
    std::filesystem::path file() const { return tempDir() / "data" / "prefs.sqlite"; }
    void Reopen() {
        PlayerPrefs::Close();
        PlayerPrefs::Open(file());
    }
};

TEST_F(CorePrefs, RoundTripAcrossReopen) {
    PlayerPrefs::SetInt("coins", 1234567);
    PlayerPrefs::SetInt("neg", -5);
    PlayerPrefs::SetFloat("volume", 0.75f);
    PlayerPrefs::SetString("name", "Ann");
    PlayerPrefs::SetString("empty", "");
    PlayerPrefs::SetInt("coins", 42);  // overwrite
    PlayerPrefs::Save();
    Reopen();
    EXPECT_EQ(PlayerPrefs::GetInt("coins"), 42);
    EXPECT_EQ(PlayerPrefs::GetInt("neg"), -5);
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("volume"), 0.75f);
    EXPECT_EQ(PlayerPrefs::GetString("name"), "Ann");
    EXPECT_TRUE(PlayerPrefs::HasKey("empty"));
    EXPECT_EQ(PlayerPrefs::GetString("empty", "x"), "");
    EXPECT_EQ(PlayerPrefs::GetInt("absent", 9), 9);
    // Another type answers the default.
    EXPECT_EQ(PlayerPrefs::GetInt("name", 3), 3);
    EXPECT_EQ(PlayerPrefs::GetString("coins", "d"), "d");
}

TEST_F(CorePrefs, DeletesPersist) {
    PlayerPrefs::SetInt("a", 1);
    PlayerPrefs::SetInt("b", 2);
    PlayerPrefs::DeleteKey("a");
    PlayerPrefs::DeleteKey("never");
    Reopen();
    EXPECT_FALSE(PlayerPrefs::HasKey("a"));
    EXPECT_EQ(PlayerPrefs::GetInt("b"), 2);
    PlayerPrefs::DeleteAll();
    PlayerPrefs::SetInt("c", 3);
    Reopen();
    EXPECT_FALSE(PlayerPrefs::HasKey("b"));
    EXPECT_EQ(PlayerPrefs::GetInt("c"), 3);
}

TEST_F(CorePrefs, KeysAndValuesAreDataNotSql) {
    const std::pair<std::string, std::string> cases[] = {
        {"it's", "say \"hi\""},
        {"'); DROP TABLE prefs; --", "x' OR '1'='1"},
        {"ключ", "значение"},
        {"日本語のキー", "🎯 gold ×3"},
        {std::string("nul\0key", 7), std::string("a\0b", 3)},
        {"", "empty key"},
    };
    for (const auto& [k, v] : cases) PlayerPrefs::SetString(k, v);
    Reopen();
    for (const auto& [k, v] : cases) EXPECT_EQ(PlayerPrefs::GetString(k, "?"), v) << k;
    EXPECT_EQ(PlayerPrefs::GetString("nul"), "");
}

TEST_F(CorePrefs, CorruptFileIsMovedAsideAndAFreshStoreUsed) {
    PlayerPrefs::Close();
    const std::string junk = "this is not a database, but it is long enough to look like a header......";
    std::ofstream(file(), std::ios::binary) << junk;
    PlayerPrefs::Open(file());
    EXPECT_TRUE(log.Contains("moved aside")) << ::testing::PrintToString(log.lines());
    EXPECT_FALSE(PlayerPrefs::HasKey("anything"));
    PlayerPrefs::SetInt("fresh", 1);
    Reopen();
    EXPECT_EQ(PlayerPrefs::GetInt("fresh"), 1);

    int aside = 0;
    for (auto& e : std::filesystem::directory_iterator(file().parent_path())) {
        if (e.path().filename().string().find("corrupt") == std::string::npos) continue;
        ++aside;
        std::ifstream in(e.path(), std::ios::binary);
        std::string kept((std::istreambuf_iterator<char>(in)), {});
        EXPECT_EQ(kept, junk) << "the old file is kept as it was";
    }
    EXPECT_EQ(aside, 1);

    // A second corrupt file in the same second keeps the first one aside too.
    PlayerPrefs::Close();
    std::ofstream(file(), std::ios::binary | std::ios::trunc) << junk;
    PlayerPrefs::Open(file());
    aside = 0;
    for (auto& e : std::filesystem::directory_iterator(file().parent_path()))
        if (e.path().filename().string().find("corrupt") != std::string::npos) ++aside;
    EXPECT_EQ(aside, 2);
}

TEST_F(CorePrefs, UnopenableFolderKeepsValuesForTheRun) {
    PlayerPrefs::Close();
    auto blocker = WriteFile("blocker", "a file where a folder should be");
    PlayerPrefs::Open(blocker / "prefs.sqlite");
    PlayerPrefs::SetInt("k", 5);
    EXPECT_EQ(PlayerPrefs::GetInt("k"), 5);
    PlayerPrefs::Save();
    EXPECT_TRUE(log.Contains("cannot be created"));
}

}  // namespace
