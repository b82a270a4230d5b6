// The settings store: values survive a reopen, odd keys are data; only a damaged file is set
// aside, and a locked, full or read-only one is kept and played from.
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "ScratchDisk.h"
#include "bench/support/AllocationCounter.h"
#include "engine/core/AddressSanitizer.h"
#include "engine/Engine.h"
#include "support/CommittedStore.h"
#include "support/EngineTest.h"

using namespace engine;

namespace {

// Drives the PlayerPrefs store against real files and checks both what it answers and what ends up
// on disk. PlayerPrefs is one store shared by the whole process, already open when a test begins,
// so a test that changes the file from outside calls Close first and Open afterwards. Reopen makes
// the following reads come from the file instead of memory. CorePrefsDisk repeats this on a small
// scratch disk that can be filled or made read-only, with a handler counting the write failures
// reported. Several tests prepare or inspect the file with plain SQLite calls.
class CorePrefs : public testing_support::EngineTest {
protected:
    std::filesystem::path file() const { return tempDir() / "data" / "prefs.sqlite"; }
    // Close writes values that were never saved, which DeletesPersist relies on, as it calls no
    // Save.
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
    // An empty text is a value the key holds, so the default stays unused.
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
    // Set right after DeleteAll, so the two must reach the file in that order: b goes, c stays.
    PlayerPrefs::SetInt("c", 3);
    Reopen();
    EXPECT_FALSE(PlayerPrefs::HasKey("b"));
    EXPECT_EQ(PlayerPrefs::GetInt("c"), 3);
}

TEST_F(CorePrefs, SavesInsideSaveTogetherAreWrittenWhenTheLastEnds) {
    {
        PlayerPrefs::SaveTogether outer;
        PlayerPrefs::SetInt("price", 1);
        PlayerPrefs::Save();
        {
            PlayerPrefs::SaveTogether inner;
            PlayerPrefs::SetInt("bought", 2);
            PlayerPrefs::Save();
        }
        // The inner scope has ended but the outer is still open, so neither Save has reached the
        // file.
        EXPECT_EQ(testing_support::Committed("price"), std::nullopt);
        EXPECT_EQ(testing_support::Committed("bought"), std::nullopt);
    }
    EXPECT_EQ(testing_support::Committed("price"), "1");
    EXPECT_EQ(testing_support::Committed("bought"), "2");
    PlayerPrefs::SetInt("later", 3);
    PlayerPrefs::Save();
    EXPECT_EQ(testing_support::Committed("later"), "3") << "no scope: saved at once";
}

// A price and its prize saved together: one commit, named after this function.
void PayForAPrize() {
    PlayerPrefs::SaveTogether once;
    PlayerPrefs::SetInt("price", 1);
    PlayerPrefs::Save();
    PlayerPrefs::SetInt("prize", 1);
    PlayerPrefs::Save();
}

// A save commits only what changed: writing back a held value commits nothing; a scope of
// saves is one commit, named after the code that opened it.
TEST_F(CorePrefs, ASaveCommitsOnlyChangesAndIsNamedAfterItsCaller) {
    PlayerPrefs::SetInt("i", 7);
    PlayerPrefs::SetFloat("f", 0.0f);
    PlayerPrefs::SetString("s", "x");
    PlayerPrefs::Save();
    struct Case {
        const char* what;
        std::function<void()> write;
        int commits;
    };
    // The cases share one store and build on each other: "i" goes from 7 to 8 to the text "8", and
    // the reads after the loop check that end state. Minus zero equals zero under ==, so expecting
    // a commit for it means values are told apart more strictly than that.
    const Case cases[] = {
        {"the same int", [] { PlayerPrefs::SetInt("i", 7); }, 0},
        {"the same float", [] { PlayerPrefs::SetFloat("f", 0.0f); }, 0},
        {"the same text", [] { PlayerPrefs::SetString("s", "x"); }, 0},
        {"another int", [] { PlayerPrefs::SetInt("i", 8); }, 1},
        {"minus zero", [] { PlayerPrefs::SetFloat("f", -0.0f); }, 1},
        {"another kind", [] { PlayerPrefs::SetString("i", "8"); }, 1},
        {"a key deleted", [] { PlayerPrefs::DeleteKey("s"); }, 1},
        {"a new key", [] { PlayerPrefs::SetInt("n", 0); }, 1},
    };
    for (const Case& c : cases) {
        // Cleared before the write, not before Save, so a commit made by the setter itself would
        // be counted too.
        PlayerPrefs::ClearCommits();
        c.write();
        PlayerPrefs::Save();
        EXPECT_EQ(PlayerPrefs::CommitCount(), c.commits) << c.what;
    }
    PlayerPrefs::ClearCommits();
    PayForAPrize();
    ASSERT_EQ(PlayerPrefs::CommitCount(), 1);
    // The name is that of the function which opened the scope, so renaming PayForAPrize means
    // changing this text.
    EXPECT_STREQ(PlayerPrefs::CommitCaller(0), "PayForAPrize");
    Reopen();
    EXPECT_EQ(PlayerPrefs::GetString("i"), "8");
    EXPECT_FALSE(PlayerPrefs::HasKey("s"));
    EXPECT_EQ(PlayerPrefs::GetInt("prize"), 1);
}

// Keys new to the store take entries made ahead: more of them than were made, with short names
// and names longer than their room, are all written in one commit, and nothing else is.
TEST_F(CorePrefs, NewKeysAreWrittenAsTheyCome) {
    std::vector<std::string> keys;
    for (int i = 0; i < 80; ++i)
        keys.push_back(i % 2 ? "k" + std::to_string(i) : "a key whose name is longer than the room made ahead " + std::to_string(i));
    for (size_t i = 0; i < keys.size(); ++i) PlayerPrefs::SetInt(keys[i], static_cast<int>(i));
    PlayerPrefs::ClearCommits();
    PlayerPrefs::Save();
    EXPECT_EQ(PlayerPrefs::CommitCount(), 1);
    Reopen();
    // The default of -1 is no stored value; with 0 a lost first key would pass.
    for (size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(PlayerPrefs::GetInt(keys[i], -1), static_cast<int>(i)) << keys[i];
    // Counted over a connection of its own, straight from the file: exactly 80 rows means unused
    // entries made ahead were not written.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(file().c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* count = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM prefs", -1, &count, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(count), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(count, 0), 80);
    // Finalized first, since sqlite3_close refuses to close a connection that still has an open
    // statement.
    sqlite3_finalize(count);
    sqlite3_close(db);
}

// Heap calls made by `run` on this thread (none counted under AddressSanitizer, whose allocator
// the counter may miss).
template <typename F>
long HeapCalls(F&& run) {
    const alloc_count::Totals before = alloc_count::ThisThread();
    // Runs under AddressSanitizer too, because callers check what it did and not just the count.
    run();
    return kAddressSanitizer ? 0 : alloc_count::ThisThread().allocations - before.allocations;
}

// Keys longer than a short text's room, given as views: looking one up, writing over it and
// writing a new one that fits the room made ahead make no heap call; the values are the ones
// written, also after a reopen.
TEST_F(CorePrefs, LongKeysAreLookedUpAndWrittenWithoutHeapCalls) {
    // Too long for the room inside a std::string, so building one from the view on the way would
    // show up as a heap call.
    constexpr std::string_view kCount = "a counter whose key is longer than a short text";
    constexpr std::string_view kName = "the name of the player, kept under a long key";
    constexpr std::string_view kNew = "a key first written in the measured stretch";
    constexpr std::string_view kAbsent = "a key that was never written to this store";
    PlayerPrefs::SetInt(kCount, 1);
    PlayerPrefs::SetString(kName, "a text of a few words");
    PlayerPrefs::Save();
    // Results are carried out of the measured stretch and checked afterwards, so that the test
    // macros' own allocations are not counted. `has` and `hasAbsent` start with the wrong answers,
    // so a call that did nothing is noticed.
    int count = 0;
    float otherKind = 0;
    bool has = false, hasAbsent = true;
    const long calls = HeapCalls([&] {
        count = PlayerPrefs::GetInt(kCount);
        otherKind = PlayerPrefs::GetFloat(kCount, 0.5f);
        has = PlayerPrefs::HasKey(kName);
        hasAbsent = PlayerPrefs::HasKey(kAbsent);
        PlayerPrefs::SetInt(kCount, 2);
        // Both texts have 21 characters, so the new one fits the room the first took.
        PlayerPrefs::SetString(kName, "another text, as long");
        PlayerPrefs::SetFloat(kNew, 0.25f);
    });
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(otherKind, 0.5f) << "a key of another type answers the default";
    EXPECT_TRUE(has);
    EXPECT_FALSE(hasAbsent);
    Reopen();
    EXPECT_EQ(PlayerPrefs::GetInt(kCount), 2);
    EXPECT_EQ(PlayerPrefs::GetString(kName), "another text, as long");
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat(kNew), 0.25f);
    EXPECT_EQ(PlayerPrefs::GetString(kAbsent, std::string_view("its default")), "its default");
    PlayerPrefs::DeleteKey(kCount);
    Reopen();
    EXPECT_FALSE(PlayerPrefs::HasKey(kCount));
}

// Room kept for a key's text stores nothing; the key's first text and a longer one after it then
// make no heap call, and are written. A key holding a text keeps the room in that text.
TEST_F(CorePrefs, RoomKeptForATextStoresNothingAndTakesItsWritesWithoutHeapCalls) {
    constexpr std::string_view kBoard = "a board kept under a long key";
    constexpr std::string_view kHeld = "a text already held under a long key";
    // The 40 characters are past a std::string's inline room and the 200 stay within the 256 kept,
    // so neither write has a reason to allocate.
    const std::string first(40, 'a'), longer(200, 'b');
    PlayerPrefs::SetString(kHeld, "short");
    PlayerPrefs::KeepRoomForText(kBoard, 256);
    PlayerPrefs::KeepRoomForText(kHeld, 256);
    EXPECT_FALSE(PlayerPrefs::HasKey(kBoard));
    Reopen();
    EXPECT_FALSE(PlayerPrefs::HasKey(kBoard)) << "nothing is written for room alone";
    // The room is not part of the file, so it is asked for again after the reopen.
    PlayerPrefs::KeepRoomForText(kBoard, 256);
    PlayerPrefs::KeepRoomForText(kHeld, 256);
    const long calls = HeapCalls([&] {
        PlayerPrefs::SetString(kBoard, first);
        PlayerPrefs::SetString(kBoard, longer);
        PlayerPrefs::SetString(kHeld, longer);
    });
    EXPECT_EQ(calls, 0);
    Reopen();
    EXPECT_EQ(PlayerPrefs::GetString(kBoard), longer);
    EXPECT_EQ(PlayerPrefs::GetString(kHeld), longer);
}

TEST_F(CorePrefs, KeysAndValuesAreDataNotSql) {
    // The pair with zero bytes is built with explicit lengths, 7 and 3, because a plain literal
    // would end at the first zero.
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
    // A key cut at its zero byte would be found under "nul".
    EXPECT_EQ(PlayerPrefs::GetString("nul"), "");
}

// Files SQLite reports damaged: moved aside as they were, and a fresh store takes their place.
TEST_F(CorePrefs, OnlyADamagedFileIsMovedAsideAndAFreshStoreUsed) {
    // A store with enough rows for several pages, one of them overwritten.
    PlayerPrefs::Close();
    PlayerPrefs::Open(file());
    for (int i = 0; i < 400; ++i) PlayerPrefs::SetString("key " + std::to_string(i), std::string(40, 'x'));
    PlayerPrefs::Close();
    const std::string pages = testing_support::ReadFile(file());
    // 400 texts of 40 bytes are 16000 bytes before keys and overhead, past the 12288 asked for, so
    // the second page exists and others follow it.
    ASSERT_GT(pages.size(), 3 * 4096u);
    std::string damagedPage = pages;
    // Overwrites bytes 4196 to 8191, in the second page of 4096. The first page, which holds the
    // file header, stays whole, so the damage does not show from the header alone.
    std::fill(damagedPage.begin() + 4096 + 100, damagedPage.begin() + 2 * 4096, '\x7f');
    const std::pair<const char*, std::string> cases[] = {
        {"not a database", "this is not a database, but it is long enough to look like a header......"},
        {"a damaged page", damagedPage},
    };
    for (const auto& [name, content] : cases) {
        SCOPED_TRACE(name);
        PlayerPrefs::Close();
        // Empties the folder so that the count of files set aside below belongs to this case
        // alone.
        for (auto& e : std::filesystem::directory_iterator(file().parent_path())) std::filesystem::remove(e.path());
        // The unnamed stream closes at the end of the statement, so the content is in the file
        // before Open reads it.
        std::ofstream(file(), std::ios::binary) << content;
        log.Clear();
        PlayerPrefs::Open(file());
        EXPECT_TRUE(log.Contains("is damaged")) << ::testing::PrintToString(log.lines());
        EXPECT_TRUE(log.Contains("moved aside to"));
        EXPECT_FALSE(PlayerPrefs::HasKey("key 1"));
        PlayerPrefs::SetInt("fresh", 1);
        Reopen();
        EXPECT_EQ(PlayerPrefs::GetInt("fresh"), 1);
        int aside = 0;
        for (auto& e : std::filesystem::directory_iterator(file().parent_path())) {
            if (e.path().filename().string().find("corrupt") == std::string::npos) continue;
            ++aside;
            EXPECT_TRUE(testing_support::ReadFile(e.path()) == content) << "the old file is kept as it was";
        }
        EXPECT_EQ(aside, 1);
    }

    // A second damaged file in the same second keeps the first one aside too.
    PlayerPrefs::Close();
    std::ofstream(file(), std::ios::binary | std::ios::trunc) << "junk junk junk junk junk junk junk junk junk junk junk";
    PlayerPrefs::Open(file());
    int aside = 0;
    for (auto& e : std::filesystem::directory_iterator(file().parent_path()))
        if (e.path().filename().string().find("corrupt") != std::string::npos) ++aside;
    // One from the last case of the loop, whose folder was not emptied again, and one from the
    // junk just written.
    EXPECT_EQ(aside, 2);
}

// Another program holds the store in a write transaction while the game opens it.
class LockedStore {
public:
    explicit LockedStore(const std::filesystem::path& file) {
        sqlite3_open(file.c_str(), &mDb);
        // The update stays uncommitted until Release, so a reader sees 7 only after that. The
        // exclusive lock keeps readers out as well because a closed store is not in WAL mode;
        // under WAL they could still read.
        sqlite3_exec(mDb, "BEGIN EXCLUSIVE; UPDATE prefs SET ivalue = 7 WHERE key = 'gold'", nullptr, nullptr, nullptr);
    }
    void ReleaseAfter(std::chrono::milliseconds wait) {
        // Lets go from a second thread, as the test's own thread is blocked inside Open meanwhile.
        mRelease = std::thread([this, wait] {
            std::this_thread::sleep_for(wait);
            Release();
        });
    }
    void Release() {
        // Called again from the destructor after a timed release, when there is nothing left to
        // close.
        if (!mDb) return;
        sqlite3_exec(mDb, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(mDb);
        mDb = nullptr;
    }
    ~LockedStore() {
        // Joined before anything else: the thread uses mDb, and destroying a std::thread that is
        // still joinable ends the program.
        if (mRelease.joinable()) mRelease.join();
        Release();
    }

private:
    sqlite3* mDb = nullptr;
    std::thread mRelease;
};

TEST_F(CorePrefs, ALockedStoreIsWaitedForAndThenRead) {
    PlayerPrefs::SetInt("gold", 5);
    PlayerPrefs::Close();
    {
        LockedStore other(file());
        other.ReleaseAfter(std::chrono::milliseconds(400));
        PlayerPrefs::Open(file());
        EXPECT_EQ(PlayerPrefs::GetInt("gold"), 7) << "the other program's write is read once it lets go";
    }
    EXPECT_FALSE(log.Contains("damaged"));
    EXPECT_FALSE(log.Contains("cannot"));
    PlayerPrefs::SetInt("gems", 2);
    Reopen();
    EXPECT_EQ(PlayerPrefs::GetInt("gems"), 2);
}

TEST_F(CorePrefs, AStoreLockedPastTheWaitIsLeftAsItIs) {
    PlayerPrefs::SetInt("gold", 5);
    PlayerPrefs::Close();
    int failures = 0;
    PlayerPrefs::SetWriteFailureHandler([&] { ++failures; });
    {
        LockedStore other(file());
        // The lock is held for the whole scope, so a wait of 300 ms has to run out.
        PlayerPrefs::Open(file(), std::chrono::milliseconds(300));
        EXPECT_TRUE(log.Contains("cannot be read (another program still holds it locked"))
            << ::testing::PrintToString(log.lines());
        PlayerPrefs::SetInt("gold", 1);
        EXPECT_FALSE(PlayerPrefs::Save());
        EXPECT_EQ(failures, 1);
    }
    // The handler refers to the local `failures`, so it is removed before the test returns.
    PlayerPrefs::SetWriteFailureHandler(nullptr);
    // The other program has committed 7 by now. This run still holds an unsaved 1, and the Close
    // inside Reopen must not write it.
    Reopen();
    EXPECT_EQ(PlayerPrefs::GetInt("gold"), 7) << "nothing of the run that could not read it went over it";
    EXPECT_FALSE(log.Contains("moved aside"));
}

class CorePrefsDisk : public CorePrefs {
protected:
    void SetUp() override {
        CorePrefs::SetUp();
        // The base fixture's store lies outside the scratch disk; it is closed so that each test
        // opens its own there.
        PlayerPrefs::Close();
        disk = std::make_unique<ScratchDisk>(tempDir() / "disk", 256 * 1024);
        // Skipping here leaves SetUp before the handler is set; TearDown still runs.
        if (!disk->ok()) GTEST_SKIP() << disk->why();
        PlayerPrefs::SetWriteFailureHandler([this] { ++failures; });
    }
    void TearDown() override {
        // The handler captures this fixture, so it goes first. The store is closed before its disk
        // is taken away.
        PlayerPrefs::SetWriteFailureHandler(nullptr);
        PlayerPrefs::Close();
        disk.reset();
        CorePrefs::TearDown();
    }
    std::filesystem::path store() const { return disk->folder() / "prefs.sqlite"; }
    // Hides the base version, which would open the file outside the scratch disk.
    void Reopen() {
        PlayerPrefs::Close();
        PlayerPrefs::Open(store());
    }
    std::unique_ptr<ScratchDisk> disk;
    int failures = 0;
};

TEST_F(CorePrefsDisk, AFullDiskIsPlayedFromAndWrittenWhenThereIsRoomAgain) {
    PlayerPrefs::Open(store());
    PlayerPrefs::SetInt("gold", 5);
    ASSERT_TRUE(PlayerPrefs::Save());
    disk->Fill();
    PlayerPrefs::SetInt("gold", 6);
    // 64 KiB cannot go into space already in the file, so the write needs room the full disk
    // lacks, yet it fits the 256 KiB disk once freed.
    PlayerPrefs::SetString("board", std::string(64 * 1024, 'b'));
    EXPECT_FALSE(PlayerPrefs::Save());
    PlayerPrefs::SetInt("gold", 7);
    EXPECT_FALSE(PlayerPrefs::Save());
    EXPECT_EQ(PlayerPrefs::GetInt("gold"), 7) << "the game plays on from memory";
    EXPECT_EQ(log.Count("cannot be written"), 1) << "logged once";
    EXPECT_EQ(failures, 1) << "the player is told once";
    disk->Free();
    // Writes everything still held, including "board", which was set before the first of the two
    // failed saves.
    EXPECT_TRUE(PlayerPrefs::Save());
    EXPECT_TRUE(log.Contains("written again after 2 saves"));
    Reopen();
    EXPECT_EQ(PlayerPrefs::GetInt("gold"), 7);
    EXPECT_EQ(PlayerPrefs::GetString("board").size(), 64 * 1024u);
    EXPECT_FALSE(log.Contains("damaged"));
}

TEST_F(CorePrefsDisk, AReadOnlyFolderIsReadAndWrittenWhenItCanBe) {
    PlayerPrefs::Open(store());
    PlayerPrefs::SetInt("gold", 5);
    PlayerPrefs::Close();
    ASSERT_TRUE(disk->SetReadOnly(true));
    PlayerPrefs::Open(store());
    EXPECT_EQ(PlayerPrefs::GetInt("gold"), 5);
    EXPECT_TRUE(log.Contains("can only be read"));
    PlayerPrefs::SetInt("gold", 8);
    EXPECT_FALSE(PlayerPrefs::Save());
    EXPECT_EQ(failures, 1);
    ASSERT_TRUE(disk->SetReadOnly(false));
    // The same run, without a reopen: the 8 that could not be written is still pending and goes
    // out now.
    EXPECT_TRUE(PlayerPrefs::Save());
    Reopen();
    EXPECT_EQ(PlayerPrefs::GetInt("gold"), 8);
    EXPECT_FALSE(log.Contains("damaged"));
}

// A store an older build wrote in WAL mode needs side files that a read-only folder cannot
// take; it is read all the same, and written in a journal mode that needs none.
TEST_F(CorePrefsDisk, AStoreWrittenInWalModeIsReadInAReadOnlyFolder) {
    // Built with plain SQLite calls, since a store closed by PlayerPrefs is no longer in WAL mode.
    sqlite3* db = nullptr;
    sqlite3_open(store().c_str(), &db);
    sqlite3_exec(db,
                 "PRAGMA journal_mode=WAL; CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, "
                 "ivalue INTEGER, fvalue REAL, svalue TEXT); INSERT INTO prefs VALUES ('gold', 0, 9, NULL, NULL)",
                 nullptr, nullptr, nullptr);
    // Closing the last connection folds the log into the file, but the file stays marked as WAL.
    sqlite3_close(db);
    ASSERT_TRUE(disk->SetReadOnly(true));
    PlayerPrefs::Open(store());
    EXPECT_EQ(PlayerPrefs::GetInt("gold"), 9);
    ASSERT_TRUE(disk->SetReadOnly(false));
    PlayerPrefs::SetInt("gems", 1);
    // Writes the unsaved "gems" and leaves the file in a mode the next read-only open can take.
    PlayerPrefs::Close();
    ASSERT_TRUE(disk->SetReadOnly(true));
    PlayerPrefs::Open(store());
    EXPECT_EQ(PlayerPrefs::GetInt("gems"), 1);
    EXPECT_EQ(PlayerPrefs::GetInt("gold"), 9);
}

// The journal mode a fresh connection finds in the file.
std::string JournalModeAtRest(const std::filesystem::path& file) {
    sqlite3* db = nullptr;
    std::string mode;
    sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* q = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &q, nullptr) == SQLITE_OK && sqlite3_step(q) == SQLITE_ROW)
        mode = reinterpret_cast<const char*>(sqlite3_column_text(q, 0));
    sqlite3_finalize(q);
    sqlite3_close(db);
    return mode;
}

// A run writes ahead to a log beside the file; once closed the file needs no side file to be read.
TEST_F(CorePrefsDisk, AClosedStoreIsReadInAReadOnlyFolderWithoutItsLog) {
    PlayerPrefs::Open(store());
    PlayerPrefs::SetInt("gold", 3);
    ASSERT_TRUE(PlayerPrefs::Save());
    PlayerPrefs::Close();
    std::filesystem::path wal = store();
    // += appends to the file name; / would make it a path below the file.
    wal += "-wal";
    EXPECT_FALSE(std::filesystem::exists(wal));
    EXPECT_NE(JournalModeAtRest(store()), "wal");
    ASSERT_TRUE(disk->SetReadOnly(true));
    PlayerPrefs::Open(store());
    EXPECT_EQ(PlayerPrefs::GetInt("gold"), 3);
}

// What a run killed at any moment leaves beside the store, in a folder that is read-only at the
// next start: the store is read as SQLite would settle it, played, and written once the folder
// can be written. The originals stay as they are until then.
TEST_F(CorePrefsDisk, WhatAKilledRunLeftIsReadInAReadOnlyFolder) {
    using testing_support::KilledAt;
    const struct {
        const char* name;
        KilledAt at;
    } cases[] = {
        {"a rollback journal of a write under way", KilledAt::InAWrite},
        {"an empty log", KilledAt::EmptyLog},
        {"a log of its header alone", KilledAt::LogHeaderOnly},
        {"a log with the last write", KilledAt::LogWithFrames},
        {"a log with the last write and no index", KilledAt::LogWithFramesNoIndex},
    };
    const auto built = tempDir() / "built";
    // The private copies are made in a temporary folder of the test's own, to see them gone.
    const auto privateFolders = tempDir() / "tmp";
    std::filesystem::create_directories(privateFolders);
    // Points TMPDIR at the test's folder and puts the old value back when the test ends, also
    // after a failed ASSERT. `set` tells a variable that was absent from one that was empty.
    struct TempFolder {
        std::string was;
        bool set = false;
        explicit TempFolder(const std::filesystem::path& folder) {
            if (const char* tmp = std::getenv("TMPDIR")) {
                was = tmp;
                set = true;
            }
            ::setenv("TMPDIR", folder.c_str(), 1);
        }
        ~TempFolder() {
            if (set) ::setenv("TMPDIR", was.c_str(), 1);
            else ::unsetenv("TMPDIR");
        }
    } tempFolder(privateFolders);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Built where it can be written, with gold back at 5 for each case, then handed to
        // LeaveKilled, which leaves the files on the scratch disk.
        PlayerPrefs::Open(built / "prefs.sqlite");
        PlayerPrefs::SetInt("gold", 5);
        PlayerPrefs::SetString("name", "Ann");
        PlayerPrefs::Close();
        // Tells whether the interrupted update counts: gold must read 7 if it does, else 5.
        const bool seen = testing_support::LeaveKilled(built, disk->folder(), c.at,
                                                       "UPDATE prefs SET ivalue = 7 WHERE key = 'gold'");
        ASSERT_TRUE(disk->SetReadOnly(true));
        log.Clear();
        failures = 0;
        PlayerPrefs::Open(store());
        EXPECT_TRUE(PlayerPrefs::IsRead()) << ::testing::PrintToString(log.lines());
        EXPECT_EQ(PlayerPrefs::GetInt("gold"), seen ? 7 : 5);
        EXPECT_EQ(PlayerPrefs::GetString("name"), "Ann");
        PlayerPrefs::SetInt("gold", 9);
        EXPECT_FALSE(PlayerPrefs::Save());
        EXPECT_EQ(failures, 1) << "the player is told";
        ASSERT_TRUE(disk->SetReadOnly(false));
        EXPECT_TRUE(PlayerPrefs::Save());
        Reopen();
        EXPECT_EQ(PlayerPrefs::GetInt("gold"), 9);
        EXPECT_EQ(PlayerPrefs::GetString("name"), "Ann");
        EXPECT_FALSE(log.Contains("damaged"));
        PlayerPrefs::Close();
        EXPECT_TRUE(std::filesystem::is_empty(privateFolders)) << "the private copy is gone";
    }
}

// A run that ends without closing the store (killed) keeps every save it made.
TEST_F(CorePrefs, SavesOutliveARunThatEndsWithoutClosing) {
    PlayerPrefs::SetInt("gold", 10);
    PlayerPrefs::Save();
    // Closed before the fork, as an SQLite connection must not be carried into a child process.
    PlayerPrefs::Close();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        PlayerPrefs::Open(file());
        PlayerPrefs::SetInt("gold", 11);
        PlayerPrefs::SetString("board", "placed");
        // _exit runs no destructors or exit handlers, so the store is left unclosed as in a killed
        // run. The exit status carries Save's result to the parent.
        _exit(PlayerPrefs::Save() ? 0 : 1);
    }
    int status = -1;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    PlayerPrefs::Open(file());
    EXPECT_EQ(PlayerPrefs::GetInt("gold"), 11);
    EXPECT_EQ(PlayerPrefs::GetString("board"), "placed");
}

TEST_F(CorePrefsDisk, ADamagedStoreThatCannotBeMovedAsideIsLeftAsItIs) {
    const std::string junk = "this is not a database, but it is long enough to look like a header......";
    std::ofstream(store(), std::ios::binary) << junk;
    ASSERT_TRUE(disk->SetReadOnly(true));
    PlayerPrefs::Open(store());
    EXPECT_TRUE(log.Contains("cannot be moved aside")) << ::testing::PrintToString(log.lines());
    EXPECT_FALSE(log.Contains("moved aside to"));
    PlayerPrefs::SetInt("gold", 1);
    EXPECT_FALSE(PlayerPrefs::Save());
    ASSERT_TRUE(disk->SetReadOnly(false));
    EXPECT_FALSE(PlayerPrefs::Save()) << "a run that started fresh never writes over the old file";
    // The old bytes are compared after Close, which would be the last chance to write the held
    // value over them.
    PlayerPrefs::Close();
    EXPECT_EQ(testing_support::ReadFile(store()), junk);
}

TEST_F(CorePrefs, UnopenableFolderKeepsValuesForTheRun) {
    PlayerPrefs::Close();
    // A path through a regular file cannot be made a folder, whatever rights the test runs with.
    auto blocker = WriteFile("blocker", "a file where a folder should be");
    PlayerPrefs::Open(blocker / "prefs.sqlite");
    PlayerPrefs::SetInt("k", 5);
    EXPECT_EQ(PlayerPrefs::GetInt("k"), 5);
    EXPECT_FALSE(PlayerPrefs::Save());
    EXPECT_TRUE(log.Contains("cannot be written"));
}

}  // namespace
