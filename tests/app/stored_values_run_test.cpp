// Whole-game runs of stores holding values out of range (edited, or another version's): each
// plays one map and its win goes on from the nearest sound value. A campaign case wins map 1
// (the home menu without its lobby, the Hell hint seen before); a Hell case wins Hell's first
// level from the lobby, its jump offer declined. A value past 32 bits reads as 0 and its row is kept in prefs_replaced.
#include <sqlite3.h>

#include "GameRunTest.h"

namespace {

using engine::PlayerPrefs;

struct StoredCase {
    const char* name;
    const char* key;
    long long stored;
    bool hell;
    const char* map;    // a map built on the way ("" when the group is drawn at random)
    long long after;    // the key's stored value after the win
    long long kept;     // the row kept in prefs_replaced (0: none)
};

constexpr long long kPast32 = 1LL << 31;
const StoredCase kCases[] = {
    {"LevelBelowOne", "GA-LevelIndex", -5, false, "Map_02", 2, 0},
    {"LevelOf99999", "GA-LevelIndex", 99999, false, "Map_02", 100000, 0},
    {"LevelAtTheIntsEnd", "GA-LevelIndex", kPast32 - 1, false, "Map_02", kPast32 - 2, 0},
    {"LevelPast32Bits", "GA-LevelIndex", kPast32, false, "Map_02", 2, kPast32},
    {"GroupBelowZero", "GA-OverLevelGroup", -3, false, "Map_02", -3, 0},
    {"GroupAboveTheTable", "GA-OverLevelGroup", 99999, false, "", 99999, 0},
    {"GroupAtTheIntsEnd", "GA-OverLevelGroup", kPast32 - 1, false, "", kPast32 - 1, 0},
    {"GoldPast32BitsNegative", "GA-GoldCount", -(1LL << 40), false, "Map_02", 3, -(1LL << 40)},
    {"ANegativeBalance", "GA-GoldCount", -50, false, "Map_02", -47, 0},
    {"HellBestBelowOne", "GA-HellLevelIndex", -5, true, "Hell_02", 2, 0},
    {"HellBestAtTheIntsEnd", "GA-HellLevelIndex", kPast32 - 1, true, "Hell_02", kPast32 - 1, 0},
    {"HellBestPast32Bits", "GA-HellLevelIndex", kPast32, true, "Hell_02", 2, kPast32},
};

void PrintTo(const StoredCase& c, std::ostream* out) { *out << c.name; }

class StoredValuesRun : public GameRunTest, public ::testing::WithParamInterface<StoredCase> {
protected:
    // Runs a statement on the store the runs use: the first column of its first row ("" for none).
    std::string Sql(const std::string& sql) const {
        sqlite3* db = nullptr;
        std::string out;
        sqlite3_open((mData / "prefs.sqlite").c_str(), &db);
        sqlite3_stmt* q = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &q, nullptr) == SQLITE_OK && sqlite3_step(q) == SQLITE_ROW &&
            sqlite3_column_text(q, 0))
            out = reinterpret_cast<const char*>(sqlite3_column_text(q, 0));
        sqlite3_finalize(q);
        sqlite3_close(db);
        return out;
    }
};

TEST_P(StoredValuesRun, PlaysOneMapAndGoesOnFromTheNearestSoundValue) {
    const StoredCase& c = GetParam();
    if (c.hell) {
        StoreAtLevel(50);  // the lobby's Hell button is open
        OpenStore();
        PlayerPrefs::SetInt("GA-UnlockParkingController", 1);
    } else {
        LobbyOff();
        StoreAtLevel(9);  // on campaign map 1
        OpenStore();
        PlayerPrefs::SetInt("GA-UnlockHellMode", 1);  // the home menu's Hell hint seen before
    }
    PlayerPrefs::Close();
    Sql("INSERT OR REPLACE INTO prefs VALUES ('" + std::string(c.key) + "', 0, " + std::to_string(c.stored) +
          ", NULL, NULL)");
    GameRun run = c.hell ? Game(1100, "hell_first_level.txt") : Game(1400, "win_map1.txt");
    EXPECT_EQ(run.status, 0) << run.log;
    if (!c.hell) {
        EXPECT_TRUE(run.Logged("levelend")) << run.log;
    }
    if (*c.map) {
        EXPECT_TRUE(run.Logged(std::string(c.map) + " built")) << run.log;
    }
    EXPECT_FALSE(run.Logged("has no map for slot")) << run.log;
    const std::string key = c.key;
    EXPECT_EQ(Sql("SELECT ivalue FROM prefs WHERE key = '" + key + "'"), std::to_string(c.after));
    EXPECT_EQ(Sql("SELECT ivalue FROM prefs_replaced WHERE key = '" + key + "'"), c.kept ? std::to_string(c.kept) : "");
}

INSTANTIATE_TEST_SUITE_P(Stores, StoredValuesRun, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
