// The settings store and files other versions wrote: values of another kind or size are read as
// the store's typed reads allow (an int past 32 bits as 0: no nearest limit is played as the
// player's) and kept in prefs_replaced before they are first written over;
// a table without its key or a value column is mended; a deleted file is made again; the quit
// waits for a lock as long as the start; a folder lock keeps a second process off the folder.
#include <sqlite3.h>
#include <sys/file.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <thread>

#include "engine/Engine.h"
#include "engine/services/DataFolderLock.h"
#include "support/CommittedStore.h"
#include "support/EngineTest.h"

using namespace engine;

namespace {

class PrefsVersions : public testing_support::EngineTest {
protected:
    std::filesystem::path file() const { return tempDir() / "old" / "prefs.sqlite"; }
    // A store as another version left it: these statements run on a fresh file.
    void OldStore(const std::string& sql) {
        PlayerPrefs::Close();
        std::filesystem::create_directories(file().parent_path());
        std::filesystem::remove(file());
        Run(sql);
        PlayerPrefs::Open(file());
    }
    // Runs SQL on the file through a connection of its own.
    void Run(const std::string& sql) const {
        sqlite3* db = nullptr;
        sqlite3_open(file().c_str(), &db);
        char* error = nullptr;
        sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
        EXPECT_EQ(error, nullptr) << error << " in " << sql;
        sqlite3_free(error);
        sqlite3_close(db);
    }
    // The first column of the first row of a query, as text ("" for none).
    std::string Query(const std::string& sql) const {
        sqlite3* db = nullptr;
        sqlite3_open_v2(file().c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* q = nullptr;
        std::string out;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &q, nullptr) == SQLITE_OK && sqlite3_step(q) == SQLITE_ROW &&
            sqlite3_column_text(q, 0))
            out = reinterpret_cast<const char*>(sqlite3_column_text(q, 0));
        sqlite3_finalize(q);
        sqlite3_close(db);
        return out;
    }
};

constexpr const char* kTable =
    "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, ivalue INTEGER, fvalue REAL, "
    "svalue TEXT);";

TEST_F(PrefsVersions, AValueOfAnotherKindOrSizeIsKeptBeforeItIsWrittenOver) {
    struct Case {
        const char* name;
        const char* row;   // (kind, ivalue, fvalue, svalue) of "gold"
        int readsAs;       // GetInt("gold", -1)
        const char* kept;  // what prefs_replaced holds once 3 is written over it ("" for nothing)
    };
    const Case cases[] = {
        {"a text", "2, NULL, NULL, '100'", -1, "100"},
        {"a float", "1, NULL, 100.5, NULL", -1, "100.5"},
        {"a kind this build does not know", "7, 100, NULL, NULL", -1, "100"},
        {"a 64-bit int", "0, 1099511627776, NULL, NULL", 0, "1099511627776"},
        {"a level of 2^31", "0, 2147483648, NULL, NULL", 0, "2147483648"},
        {"a 64-bit negative", "0, -1099511627776, NULL, NULL", 0, "-1099511627776"},
        {"the int's limits", "0, -2147483648, NULL, NULL", INT_MIN, ""},
        {"a kind past 32 bits", "4294967296, 100, NULL, NULL", -1, "100"},
        {"a negative balance", "0, -50, NULL, NULL", -50, ""},
        {"an int", "0, 100, NULL, NULL", 100, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OldStore(std::string(kTable).append("INSERT INTO prefs VALUES ('gold', ").append(c.row).append(");"
                 "INSERT INTO prefs VALUES ('other', 9, 1, NULL, NULL);"));
        EXPECT_EQ(PlayerPrefs::GetInt("gold", -1), c.readsAs);
        EXPECT_TRUE(PlayerPrefs::HasKey("gold"));
        // A value past the int's range is told, as it stood, once it is read.
        EXPECT_EQ(log.Contains("past what an int holds; read as 0"), c.readsAs == 0);
        log.Clear();
        PlayerPrefs::SetInt("gold", 3);
        ASSERT_TRUE(PlayerPrefs::Save());
        PlayerPrefs::SetInt("gold", 4);  // kept once: the row written over is now this version's
        ASSERT_TRUE(PlayerPrefs::Save());
        PlayerPrefs::Close();
        EXPECT_EQ(Query("SELECT ivalue FROM prefs WHERE key = 'gold'"), "4");
        EXPECT_EQ(Query("SELECT kind FROM prefs WHERE key = 'other'"), "9") << "a row not written stays as it was";
        EXPECT_EQ(Query("SELECT coalesce(svalue, fvalue, ivalue) FROM prefs_replaced WHERE key = 'gold'"), c.kept);
        EXPECT_EQ(Query("SELECT count(*) FROM prefs_replaced WHERE key = 'gold' AND replaced_at <> ''"),
                  std::string(c.kept).empty() ? "" : "1");
        EXPECT_EQ(log.Contains("its row is kept in prefs_replaced"), !std::string(c.kept).empty());
    }
}

TEST_F(PrefsVersions, ATableWithoutItsKeyOrAColumnIsMendedWhenWritten) {
    // Without a primary key every save added a row; the last row of a key is the one read.
    OldStore("CREATE TABLE prefs (key TEXT, kind INTEGER, ivalue INTEGER, fvalue REAL, svalue TEXT);"
             "INSERT INTO prefs VALUES ('gold', 0, 5, NULL, NULL); INSERT INTO prefs VALUES ('gold', 0, 7, NULL, NULL);");
    EXPECT_EQ(PlayerPrefs::GetInt("gold"), 7);
    for (int gold : {8, 9, 10}) {
        PlayerPrefs::SetInt("gold", gold);
        ASSERT_TRUE(PlayerPrefs::Save());
    }
    PlayerPrefs::Close();
    EXPECT_EQ(Query("SELECT count(*) FROM prefs WHERE key = 'gold'"), "1");
    EXPECT_EQ(Query("SELECT ivalue FROM prefs WHERE key = 'gold'"), "10");

    // No float column: the rest is read, and a float written adds it.
    OldStore("CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, ivalue INTEGER, svalue TEXT);"
             "INSERT INTO prefs VALUES ('gold', 0, 500, NULL); INSERT INTO prefs VALUES ('name', 2, NULL, 'Ann');");
    EXPECT_TRUE(PlayerPrefs::IsRead());
    EXPECT_EQ(PlayerPrefs::GetInt("gold"), 500);
    EXPECT_EQ(PlayerPrefs::GetString("name"), "Ann");
    PlayerPrefs::SetFloat("volume", 0.5f);
    ASSERT_TRUE(PlayerPrefs::Save());
    PlayerPrefs::Close();
    PlayerPrefs::Open(file());
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("volume"), 0.5f);
    EXPECT_EQ(PlayerPrefs::GetInt("gold"), 500);
}

TEST_F(PrefsVersions, AStoreFileDeletedDuringTheRunIsMadeAgainWithEveryValue) {
    OldStore(kTable);
    PlayerPrefs::SetInt("gold", 500);
    PlayerPrefs::SetString("name", "Ann");
    ASSERT_TRUE(PlayerPrefs::Save());
    std::filesystem::remove(file());
    PlayerPrefs::SetInt("gold", 503);
    ASSERT_TRUE(PlayerPrefs::Save());
    EXPECT_TRUE(log.Contains("is gone; it is made again"));
    PlayerPrefs::Close();
    PlayerPrefs::Open(file());
    EXPECT_EQ(PlayerPrefs::GetInt("gold"), 503);
    EXPECT_EQ(PlayerPrefs::GetString("name"), "Ann");
}

// Another program holds the store while the game writes and quits.
TEST_F(PrefsVersions, TheQuitWaitsForALockAsLongAsTheStart) {
    OldStore(kTable);
    PlayerPrefs::Close();
    PlayerPrefs::Open(file(), std::chrono::milliseconds(3000));
    PlayerPrefs::SetInt("silver", 40);
    sqlite3* other = nullptr;
    sqlite3_open(file().c_str(), &other);
    sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
    EXPECT_FALSE(PlayerPrefs::Save()) << "a save during play gives up soon and is tried again";
    std::thread release([other] {
        std::this_thread::sleep_for(std::chrono::milliseconds(800));
        sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(other);
    });
    PlayerPrefs::Close();
    release.join();
    EXPECT_EQ(Query("SELECT ivalue FROM prefs WHERE key = 'silver'"), "40");
}

// The store's own open: a file locked past the wait is not played as new, and reads later.
TEST_F(PrefsVersions, AStoreLockedPastTheWaitIsReadLaterAndNothingWrittenBefore) {
    OldStore(std::string(kTable).append("INSERT INTO prefs VALUES ('GA-GoldCount', 0, 500, NULL, NULL);"));
    PlayerPrefs::Close();
    sqlite3* other = nullptr;
    sqlite3_open(file().c_str(), &other);
    sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
    PlayerPrefs::Open(file(), std::chrono::milliseconds(200));
    EXPECT_FALSE(PlayerPrefs::IsRead());
    EXPECT_FALSE(PlayerPrefs::ReadAgain(std::chrono::milliseconds(50)));
    PlayerPrefs::SetInt("GA-GoldCount", 0);
    EXPECT_FALSE(PlayerPrefs::Save());
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_TRUE(PlayerPrefs::ReadAgain(std::chrono::milliseconds(50)));
    EXPECT_EQ(PlayerPrefs::GetInt("GA-GoldCount"), 500) << "what was set before it read is dropped";
    PlayerPrefs::SetInt("GA-GoldCount", 503);
    EXPECT_TRUE(PlayerPrefs::Save());
    EXPECT_EQ(testing_support::Committed("GA-GoldCount"), "503");
}

TEST_F(PrefsVersions, AFolderLockKeepsAnotherTakerOffUntilItIsLetGo) {
    const auto folder = tempDir() / "locked";
    std::string why;
    ASSERT_TRUE(DataFolderLock::Take(folder, why)) << why;
    EXPECT_TRUE(DataFolderLock::Take(folder, why)) << "taken again by its holder";
    // Another open of the lock file stands for another process.
    const int fd = ::open((folder / "game.lock").c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    EXPECT_NE(::flock(fd, LOCK_EX | LOCK_NB), 0);
    DataFolderLock::Release();
    EXPECT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    // Held by that other one, the folder is refused.
    EXPECT_FALSE(DataFolderLock::Take(folder, why));
    EXPECT_EQ(why, "another game or editor is playing on it");
    ::close(fd);
    EXPECT_TRUE(DataFolderLock::Take(folder, why));
    DataFolderLock::Release();
}

}  // namespace
