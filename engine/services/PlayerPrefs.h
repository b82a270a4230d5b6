// The settings store: int, float and string values by key, in one SQLite database in the
// player's data folder. Reads come from memory; Save() writes what changed since the last
// write in one transaction (Close() too).
// Faults never start a player over:
//   - a file is moved aside (a log line says where) only when SQLite reports it damaged;
//   - a file locked by another program is waited for, then read;
//   - a file in a read-only folder is read, from a private copy when what a killed run left
//     beside it (a journal to roll back, a log to replay) needs a write to be read; and one
//     that cannot be written (read-only, full disk) is played from: the first failed write of a
//     run of them is logged and reported to the write-failure handler, and the changes are
//     written at the first Save that works again;
//   - a file that cannot be read at all is left as it is and nothing is written over it until
//     it can be (IsRead, ReadAgain);
//   - a file deleted during a run is made again, with every value, at the next Save;
//   - a value another version wrote in a form this one does not write (another kind, an int
//     past 32 bits, which reads as 0) is copied to the table prefs_replaced before it is first
//     written over.
#pragma once
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace engine {

class PlayerPrefs {
public:
    static constexpr std::chrono::milliseconds kLockWait{10000};

    // Keys and texts are taken as views: looking up or writing over a key that is there makes
    // no heap call, whatever its length.
    static void SetInt(std::string_view key, int value);
    static void SetFloat(std::string_view key, float value);
    static void SetString(std::string_view key, std::string_view value);
    // Makes room now for a text of up to `size` under `key`, so that writing one there (also the
    // key's first) makes no heap call. Stores nothing.
    static void KeepRoomForText(std::string_view key, size_t size);
    // A key stored with another type answers the default.
    static int GetInt(std::string_view key, int defaultValue = 0);
    static float GetFloat(std::string_view key, float defaultValue = 0.0f);
    static std::string GetString(std::string_view key, std::string_view defaultValue = "");
    static bool HasKey(std::string_view key);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();
    // Writes the changes; false when they could not be written (they are kept for the next Save).
    // The commit is named after the calling function (`caller`).
    static bool Save(const char* caller = __builtin_FUNCTION());
    // While one lives, Save() writes nothing; the last to end writes all: changes that belong
    // together (a price and what it bought) reach the disk together or not at all.
    //   { PlayerPrefs::SaveTogether once;  GameArchives::UseGold(500);  credit the prize; }
    class SaveTogether {
    public:
        explicit SaveTogether(const char* caller = __builtin_FUNCTION());
        ~SaveTogether();
        SaveTogether(const SaveTogether&) = delete;
        SaveTogether& operator=(const SaveTogether&) = delete;
    };

    // Opens the store at `file` (the default is <data folder>/prefs.sqlite, opened on first use),
    // waiting up to `lockWait` for another program's lock.
    static void Open(const std::filesystem::path& file, std::chrono::milliseconds lockWait = kLockWait);
    // As Open(file), but the read waits only `firstTry` for another program's lock (IsLocked then
    // says so and ReadAgain tries again): a caller whose window must answer meanwhile waits in
    // short tries of its own. Writes and the close wait as long as after Open(file).
    static void OpenTrying(const std::filesystem::path& file, std::chrono::milliseconds firstTry);
    // Writes (waiting for another program's lock as long as Open did) and closes; the next use
    // opens the default file again.
    static void Close();
    static std::filesystem::path FilePath();

    // Called (on the calling thread, inside Save) at the first failed write after a working one.
    static void SetWriteFailureHandler(std::function<void()> handler);
    // Called when a damaged file was moved aside for a fresh store.
    static void SetMovedAsideHandler(std::function<void()> handler);

    // False while the file's values could not be read (locked past the wait, no permission):
    // the game must not play then, for it would play a new player over the old one.
    static bool IsRead();
    // Of a file that could not be read: true when another program holds it locked (a wait may
    // mend that), false when no wait can (a folder in its place, no permission, an I/O error).
    static bool IsLocked();
    // Tries to read such a file again, waiting up to `lockWait`; true once it is read.
    static bool ReadAgain(std::chrono::milliseconds lockWait);

    // The commits made since the last ClearCommits, each named by the function whose save made
    // it (the last kCommitsKept of them), for tests and benchmarks.
    static constexpr int kCommitsKept = 64;
    static int CommitCount();
    static const char* CommitCaller(int index);  // 0 = the oldest kept
    static void ClearCommits();
};

}  // namespace engine
