// What the settings store has committed, and what a run killed at one of its moments leaves.
// Committed: the value of a key read through a connection of its own, so an open transaction of
// the game is not seen. It is what a kill at that moment leaves.
//   EXPECT_EQ(testing_support::Committed("GA-GoldCount"), "50");
// LeaveKilled: the files a kill leaves, made from a closed store by SQLite itself.
//   const bool seen = LeaveKilled(built, disk.folder(), KilledAt::LogHeaderOnly, "UPDATE prefs ...");
#pragma once
#include <filesystem>
#include <optional>
#include <string>

namespace testing_support {

// The committed value as text (integers in decimal); none when the key is not committed.
std::optional<std::string> Committed(const std::string& key);

// Where a run writing the store was killed: what it leaves beside prefs.sqlite.
enum class KilledAt {
    InAWrite,              // a rollback journal of a write under way (a hot journal)
    EmptyLog,              // a log (-wal) with nothing in it, and its index (-shm)
    LogHeaderOnly,         // a log of its 32-byte header alone, and its index
    LogWithFrames,         // a log holding the last write, and its index
    LogWithFramesNoIndex,  // the same without the index (a folder copied or restored without it)
};

// Makes in folder `to` the prefs.sqlite a run left that was killed at `at` while it wrote
// `lastWrite` (SQL), from the closed store `from`/prefs.sqlite (left as it is). True when a
// sound read finds the last write (all but InAWrite, whose write is rolled back).
bool LeaveKilled(const std::filesystem::path& from, const std::filesystem::path& to, KilledAt at,
                 const std::string& lastWrite);

}  // namespace testing_support
