/*
 * Reads and makes SQLite settings stores for tests, working on the files rather than on the game's
 * own connection. One function looks a key up through a second, read-only connection. The other
 * plays a write on a scratch copy of a closed store, copies the database and its side files out
 * while that connection is still open, and only then closes it and deletes the scratch folder.
 */
#include "support/CommittedStore.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <iterator>

#include "engine/services/PlayerPrefs.h"

namespace testing_support {

std::optional<std::string> Committed(const std::string& key) {
    sqlite3* db = nullptr;
    std::optional<std::string> out;
    if (sqlite3_open_v2(engine::PlayerPrefs::FilePath().string().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* q = nullptr;
        // coalesce takes the first column that is not NULL, and column_text turns a number into
        // text, so an ivalue of 50 comes out as "50".
        if (sqlite3_prepare_v2(db, "SELECT coalesce(svalue, ivalue, fvalue) FROM prefs WHERE key = ?", -1, &q, nullptr) ==
            SQLITE_OK) {
            sqlite3_bind_text(q, 1, key.c_str(), -1, SQLITE_TRANSIENT);
            // A row with all three columns NULL gives a null pointer and reads as not committed,
            // like a missing key.
            if (sqlite3_step(q) == SQLITE_ROW && sqlite3_column_text(q, 0))
                out = reinterpret_cast<const char*>(sqlite3_column_text(q, 0));
        }
        sqlite3_finalize(q);
    }
    // A failed open can still hand back a handle, so the close runs on both paths; it accepts
    // null.
    sqlite3_close(db);
    return out;
}

namespace {

std::filesystem::path Side(const std::filesystem::path& file, const char* suffix) {
    std::filesystem::path side = file;
    // += appends without a separator: "prefs.sqlite" becomes "prefs.sqlite-wal", where / would
    // name a child.
    side += suffix;
    return side;
}

std::string Bytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool Exec(sqlite3* db, const std::string& sql) { return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK; }

}  // namespace

bool LeaveKilled(const std::filesystem::path& from, const std::filesystem::path& to, KilledAt at,
                 const std::string& lastWrite) {
    // The run is played on a copy of its own; the files it leaves are copied out while its
    // connection is still open, as a kill finds them.
    const std::filesystem::path work = to.string() + ".run";
    std::filesystem::remove_all(work);
    std::filesystem::create_directories(work);
    std::filesystem::create_directories(to);
    const std::filesystem::path file = work / "prefs.sqlite", left = to / "prefs.sqlite";
    std::filesystem::copy_file(from / "prefs.sqlite", file);
    // A side file left by an earlier call would be read as belonging to the new database.
    for (const char* suffix : {"", "-journal", "-wal", "-shm"}) std::filesystem::remove(Side(left, suffix));
    auto leave = [&](const char* suffix) {
        std::filesystem::copy_file(Side(file, suffix), Side(left, suffix), std::filesystem::copy_options::overwrite_existing);
    };
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    bool ok = true;
    if (at == KilledAt::InAWrite) {
        // Enough written after the change that the cache spills it into the file itself: only
        // the journal holds what the file held before.
        ok = Exec(db, "PRAGMA journal_mode=TRUNCATE; PRAGMA cache_size=2; BEGIN IMMEDIATE; " + lastWrite +
                          "; CREATE TABLE filler (b BLOB); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
                          "FROM n WHERE i < 60) INSERT INTO filler SELECT randomblob(1000) FROM n");
        // The change must have reached the file before any commit, or the journal would have
        // nothing to undo.
        ok = ok && Bytes(file) != Bytes(from / "prefs.sqlite");
        leave("");
        leave("-journal");
    } else {
        ok = Exec(db, "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0; " + lastWrite);
        // Saved before the checkpoint below, which cuts the log to zero bytes.
        const std::string header = Bytes(Side(file, "-wal")).substr(0, 32);
        // The checkpoint moves the last write into the database file, so it is still found there
        // with the log empty.
        if (at == KilledAt::EmptyLog || at == KilledAt::LogHeaderOnly) ok = ok && Exec(db, "PRAGMA wal_checkpoint(TRUNCATE)");
        leave("");
        leave("-wal");
        if (at != KilledAt::LogWithFramesNoIndex) leave("-shm");
        if (at == KilledAt::LogHeaderOnly) std::ofstream(Side(left, "-wal"), std::ios::binary | std::ios::trunc) << header;
        ok = ok && header.size() == 32;
    }
    // Closing rolls back the open write or checkpoints and removes the log, so it must follow the
    // copying.
    sqlite3_close(db);
    std::filesystem::remove_all(work);
    if (!ok) ADD_FAILURE() << "the files of a run killed at " << static_cast<int>(at) << " could not be made";
    // Depends on `at` alone; a failed set-up is reported through ADD_FAILURE, not here.
    return at != KilledAt::InAWrite;
}

}  // namespace testing_support
