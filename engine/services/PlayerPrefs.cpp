#include "engine/services/PlayerPrefs.h"

#include <sqlite3.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <variant>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/FileWrite.h"
#include "engine/core/Log.h"
#include "engine/services/PrefsTable.h"

namespace engine {
namespace {

using namespace prefs_table;

// A row of a kind this build does not know: it reads as every type's default and is kept in
// the file until the game writes the key.
struct Foreign {};
using Value = std::variant<int, float, std::string, Foreign>;

// Keys are looked up by view: hashed and compared as texts, so no std::string is made of one.
struct KeyHash {
    using is_transparent = void;
    size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
};
using KeySet = std::unordered_set<std::string, KeyHash, std::equal_to<>>;
using ValueMap = std::unordered_map<std::string, Value, KeyHash, std::equal_to<>>;

void Add(KeySet& keys, std::string_view key) {
    if (!keys.contains(key)) keys.emplace(key);
}

// A write that another program's lock holds up gives up after this and is tried again at the
// next Save, so a frame never waits long for the store.
constexpr int kWriteWaitMs = 200;

// What reading the file came to.
enum class Outcome {
    Read,         // its values are in memory (a missing file reads as empty)
    Damaged,      // SQLite reports it damaged
    Unreadable,   // it cannot be read now (locked past the wait, no permission, an I/O error)
};

bool IsDamage(int rc) {
    rc &= 0xff;
    return rc == SQLITE_CORRUPT || rc == SQLITE_NOTADB;
}

struct Store {
    sqlite3* db = nullptr;
    bool readOnly = false;  // db was opened for reading only
    bool readCopy = false;  // the file was read from a private copy: its folder cannot be written
    bool writeReady = false;  // db has the table and the journal mode for writing
    bool wal = false;         // db writes ahead while the game runs (OpenForWriting)
    std::filesystem::path file;
    ValueMap values;
    KeySet dirty;  // changed since the last write; absent from values: deleted
    // Keys whose row in the file holds what the game does not write back as it is: another
    // kind, or an int past 32 bits. The row is copied aside before it is first written over.
    KeySet foreign;
    KeySet replacing;  // of those, the ones written over since the last write
    std::vector<KeySet::node_type> spareDirty;
    std::vector<ValueMap::node_type> spareValues;  // for keys new to the store
    std::vector<ValueMap::node_type> spareTexts;   // for named keys' first texts (KeepRoomForText)
    bool cleared = false;                   // DeleteAll since the last write
    bool opened = false;
    bool unread = false;   // the file's values could not be read (not damaged: locked, no permission)
    bool locked = false;   // of those, held by another program's lock at the last try
    bool mayWrite = true;  // false when the file's values were not read: nothing goes over it
    bool failing = false;  // the last write failed; logged once until a write works again
    int failedSaves = 0;
    int holds = 0;  // SaveTogether scopes alive: their Saves wait for the last one to end
    const char* holdCaller = nullptr;  // who opened the outermost of them
    // The commits made: how many, and who asked for the last kCommitsKept.
    int commits = 0;
    const char* commitCallers[PlayerPrefs::kCommitsKept] = {};
    int lockWaitMs = 0;     // how long the start waited for another program's lock; the quit waits as long
    bool madeFile = false;  // the file did not exist when it was opened: its folder is flushed after the first write
    bool fileThere = false; // the file was read or written: gone later, it was deleted
    std::function<void()> onWriteFailure;
    std::function<void()> onMovedAside;

    ~Store() { CloseDb(); }

    // Reads a file that could not be read at open again; true once its values are in memory.
    // Nothing was written meanwhile, and what the run set before is dropped for what it holds.
    bool ReadAgain(std::chrono::milliseconds lockWait) {
        if (!unread) return true;
        std::string why;
        const Outcome outcome = Read(lockWait, why);
        if (outcome == Outcome::Unreadable) return false;
        dirty.clear();
        cleared = false;
        mayWrite = true;
        unread = false;
        if (outcome == Outcome::Damaged) MoveAside(why);
        else Log::Info(Str(Name(), " is read at last"));
        return mayWrite;
    }

    std::string Name() const { return "Settings store " + file.string(); }
    std::string Error(int rc) const { return db ? sqlite3_errmsg(db) : sqlite3_errstr(rc); }

    void CloseDb() {
        if (db && wal) Exec("PRAGMA journal_mode=TRUNCATE");  // at rest the file needs no side files
        if (db) sqlite3_close_v2(db);
        db = nullptr;
        readOnly = false;
        writeReady = false;
        wal = false;
    }

    int Exec(const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

    // The journal mode a journal_mode pragma answers ("" when it fails).
    std::string JournalMode(const char* sql) {
        std::string mode;
        sqlite3_stmt* q = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &q, nullptr) == SQLITE_OK && sqlite3_step(q) == SQLITE_ROW)
            if (const unsigned char* t = sqlite3_column_text(q, 0)) mode = reinterpret_cast<const char*>(t);
        sqlite3_finalize(q);
        return mode;
    }

    int OpenDb(const std::string& name, int flags, int waitMs) {
        CloseDb();
        int rc = sqlite3_open_v2(name.c_str(), &db, flags, nullptr);
        if (rc != SQLITE_OK) {
            CloseDb();
            return rc;
        }
        sqlite3_extended_result_codes(db, 1);
        SetLockWait(waitMs);
        readOnly = sqlite3_db_readonly(db, "main") == 1;
        return SQLITE_OK;
    }

    // Waits up to `waitMs` for another program's lock; a wait of a second or more says so first.
    int busyWaitMs = 0;
    std::chrono::steady_clock::time_point busySince;
    void SetLockWait(int waitMs) {
        busyWaitMs = waitMs;
        sqlite3_busy_handler(db, &Store::OnBusy, this);
    }
    static int OnBusy(void* self, int count) {
        auto* s = static_cast<Store*>(self);
        const auto now = std::chrono::steady_clock::now();
        if (count == 0) {
            s->busySince = now;
            if (s->busyWaitMs >= 1000)
                Log::Info(Str(s->Name(), " is locked by another program; waiting up to ", s->busyWaitMs / 1000.0, " s"));
        }
        if (now - s->busySince >= std::chrono::milliseconds(s->busyWaitMs)) return 0;
        sqlite3_sleep(count < 10 ? 1 : 10);
        return 1;
    }

    // Reads every row of an open db into `values`; an SQLite result code. The quick check
    // finds damage at open, before anything is written over it.
    int ReadRows(std::string& why) {
        values.clear();
        foreign.clear();
        replacing.clear();
        sqlite3_stmt* q = nullptr;
        int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &q, nullptr);
        if (rc != SQLITE_OK) {
            why = Error(rc);
            return rc;
        }
        std::string check;
        while ((rc = sqlite3_step(q)) == SQLITE_ROW) {
            const unsigned char* t = sqlite3_column_text(q, 0);
            if (check.empty() && t) check = reinterpret_cast<const char*>(t);
        }
        sqlite3_finalize(q);
        if (rc != SQLITE_DONE) {
            why = Error(rc);
            return rc;
        }
        if (check != "ok") {
            why = "its integrity check reports: " + check;
            return SQLITE_CORRUPT;
        }
        return prefs_table::ReadRows(db, [this](Row& r) {
            switch (r.kind) {
                case KindInt: values[r.key] = r.i; break;
                case KindFloat: values[r.key] = r.f; break;
                case KindString: values[r.key] = std::move(r.s); break;
                default: values[r.key] = Foreign{};
            }
            if (r.kind == KindInt && r.wide)
                Log::Warning(Str(Name(), ": \"", r.key, "\" holds ", r.stored, ", past what an int holds; read as 0"));
            if ((r.kind == KindInt && r.wide) || r.kind < KindInt || r.kind > KindString) foreign.insert(r.key);
            else foreign.erase(r.key);
        }, why);
    }

    // Makes db a connection that can write the file (opening it read-write, creating the file
    // and its table); false with the reason.
    bool OpenForWriting(std::string& why, int waitMs) {
        if (db) SetLockWait(waitMs);
        if (writeReady) return true;
        int rc = SQLITE_OK;
        if (!db || readOnly) rc = OpenDb(file.string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, waitMs);
        if (rc == SQLITE_OK && readOnly) {
            why = "it can only be read";
            CloseDb();
            return false;
        }
        if (rc == SQLITE_OK) {
            // While the game runs the file writes ahead: a commit is one synced append to the
            // log, where a rollback journal syncs four times. Closing turns it back to a rollback
            // journal, so that the file at rest can be read where no side files can be made.
            // Where the log cannot be made the journal is used all along. FULL: a commit that
            // returned is on the disk.
            wal = JournalMode("PRAGMA journal_mode=WAL") == "wal";
            if (!wal) Exec("PRAGMA journal_mode=TRUNCATE");
            Exec("PRAGMA synchronous=FULL");
            rc = MakeWritable(db, why);
        }
        if (rc == SQLITE_OK) {
            writeReady = true;
            return true;
        }
        if (why.empty()) why = Error(rc);
        CloseDb();
        return false;
    }

    // A journal to roll back or a log to replay, beside a file whose folder cannot be written,
    // keeps SQLite from reading it there. The file and those side files are copied to a private
    // folder and read there, where SQLite mends the copy; the originals are only read, and are
    // mended by the first write that works. The index of the log (-shm) is made again from the log.
    int ReadPrivateCopy(int waitMs, std::string& why) {
        std::error_code ec;
        std::string folder = (std::filesystem::temp_directory_path(ec) / "goldshot-prefs-XXXXXX").string();
        if (ec || !::mkdtemp(folder.data())) {
            why = Str("no private folder for it (", ec ? ec.message() : std::strerror(errno), ")");
            return SQLITE_CANTOPEN;
        }
        const std::filesystem::path copy = std::filesystem::path(folder) / file.filename();
        int rc = SQLITE_OK;
        for (const char* suffix : {"", "-journal", "-wal"}) {
            std::filesystem::path from = file, to = copy;
            from += suffix;
            to += suffix;
            if (*suffix && !std::filesystem::exists(from, ec)) continue;
            if (!std::filesystem::copy_file(from, to, ec)) {
                why = Str("it cannot be copied (", from.filename().string(), ": ", ec.message(), ")");
                rc = SQLITE_CANTOPEN;
                break;
            }
        }
        if (rc == SQLITE_OK) rc = OpenDb(copy.string(), SQLITE_OPEN_READWRITE, waitMs);
        if (rc == SQLITE_OK) rc = ReadRows(why);
        if (rc != SQLITE_OK && why.empty()) why = Error(rc);
        CloseDb();
        std::filesystem::remove_all(folder, ec);
        return rc;
    }

    // A journal or a log beside a file whose folder cannot be written: SQLite would have to
    // write to read it (and tries a log's index for seconds before it says it cannot).
    bool NeedsAWriteToRead() const {
        std::error_code ec;
        std::filesystem::path journal = file, wal = file;
        journal += "-journal";
        wal += "-wal";
        const bool sides = std::filesystem::file_size(journal, ec) > 0 || std::filesystem::exists(wal, ec);
        return sides && ::access(file.parent_path().empty() ? "." : file.parent_path().c_str(), W_OK) != 0;
    }

    // Reads the file: read-write when it can, else read-only, else (what a kill left beside it
    // needs a write to be read) from a private copy.
    Outcome Read(std::chrono::milliseconds lockWait, std::string& why) {
        const int wait = static_cast<int>(lockWait.count());
        std::error_code ec;
        const bool exists = std::filesystem::exists(file, ec);
        readCopy = false;
        // Read, damaged or held by another program: nothing a copy would change.
        auto settled = [](int rc) {
            return rc == SQLITE_OK || IsDamage(rc) || (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED;
        };
        int rc = SQLITE_CANTOPEN;
        std::string direct = "its folder cannot be written";
        if (!exists || !NeedsAWriteToRead()) {
            rc = OpenDb(file.string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, wait);
            if (rc == SQLITE_OK) rc = ReadRows(why);
            if (!settled(rc) && exists) {
                why.clear();
                rc = OpenDb(file.string(), SQLITE_OPEN_READONLY, wait);
                if (rc == SQLITE_OK) rc = ReadRows(why);
            }
            direct = why.empty() ? Error(rc) : why;
        }
        if (!settled(rc) && exists) {
            why.clear();
            rc = ReadPrivateCopy(wait, why);
            if (rc == SQLITE_OK) {
                readCopy = true;
                Log::Info(Str(Name(), " is read from a private copy: a run that stopped left a journal or a log ",
                              "beside it that only a write can settle (", direct, ")"));
            } else {
                why = Str(direct, "; a private copy: ", why.empty() ? Error(rc) : why);
            }
        }
        if (rc == SQLITE_OK) return Outcome::Read;
        if (why.empty()) why = Error(rc);
        CloseDb();
        if (IsDamage(rc)) return Outcome::Damaged;
        locked = (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED;
        if (locked) {
            why = Str("another program still holds it locked after ", wait / 1000.0, " s");
            return Outcome::Unreadable;
        }
        if (!exists) {
            values.clear();  // nothing to read yet; it is made at the first write that works
            return Outcome::Read;
        }
        return Outcome::Unreadable;
    }

    void Open(const std::filesystem::path& f, std::chrono::milliseconds lockWait) {
        CloseDb();
        file = f;
        opened = true;
        values.clear();
        dirty.clear();
        cleared = false;
        mayWrite = true;
        unread = false;
        failing = false;
        failedSaves = 0;
        lockWaitMs = static_cast<int>(lockWait.count());
        std::string made;
        FileWrite::CreateFolders(file.parent_path(), made);  // a failure shows at the first write
        std::error_code ec;
        madeFile = !std::filesystem::exists(file, ec);
        fileThere = !madeFile;
        std::string why;
        const Outcome outcome = Read(lockWait, why);
        KeepRoomForNewKeys();
        switch (outcome) {
            case Outcome::Read:
                if (readOnly || readCopy)
                    Log::Warning(Str(Name(), " can only be read; changes are kept for this run and written when it "
                                             "can be written"));
                // A file that is there starts writing ahead now, so the run's first save does not
                // also pay for the change of journal (a new file gets its journal at its first write).
                else if (fileThere) OpenForWriting(why, kWriteWaitMs);
                return;
            case Outcome::Unreadable:
                Log::Error(Str(Name(), " cannot be read (", why, "); it is left as it is and nothing is written ",
                               "until it can be read"));
                mayWrite = false;
                unread = true;
                return;
            case Outcome::Damaged: MoveAside(why); return;
        }
    }

    void MoveAside(const std::string& why) {
        auto stamp = std::chrono::duration_cast<std::chrono::seconds>(
                         std::chrono::system_clock::now().time_since_epoch()).count();
        std::error_code ec;
        std::filesystem::path aside = file;
        aside += ".corrupt-" + std::to_string(stamp);
        for (int n = 1; std::filesystem::exists(aside, ec); ++n) {  // never over an earlier one
            aside = file;
            aside += ".corrupt-" + std::to_string(stamp) + "-" + std::to_string(n);
        }
        std::filesystem::rename(file, aside, ec);
        if (std::string flushed; !ec) FileWrite::SyncFolder(file.parent_path(), flushed);
        if (ec) {
            Log::Error(Str(Name(), " is damaged (", why, ") and cannot be moved aside (", ec.message(),
                           "); it is left as it is and this run starts fresh and saves nothing"));
            mayWrite = false;
            return;
        }
        Log::Error(Str(Name(), " is damaged (", why, "); moved aside to ", aside.string(), "; starting fresh"));
        madeFile = true;
        fileThere = false;
        if (onMovedAside) onMovedAside();
        for (const char* suffix : {"-journal", "-wal", "-shm"}) {  // they belong to the damaged file
            std::filesystem::path side = file;
            side += suffix;
            std::filesystem::remove(side, ec);
        }
        values.clear();
    }

    void Ensure() {
        if (!opened) Open(Application::persistentDataPath() / "prefs.sqlite", PlayerPrefs::kLockWait);
    }

    // The value a key already holds, bit for bit: writing it again changes nothing to save.
    static bool Same(const Value& a, const Value& b) {
        if (a.index() != b.index()) return false;
        if (auto* f = std::get_if<float>(&a)) return std::bit_cast<uint32_t>(*f) == std::bit_cast<uint32_t>(std::get<float>(b));
        if (auto* i = std::get_if<int>(&a)) return *i == std::get<int>(b);
        if (auto* t = std::get_if<std::string>(&a)) return *t == std::get<std::string>(b);
        return false;  // a foreign row is never the same as a value written now
    }

    void Set(std::string_view key, Value v) {
        Ensure();
        auto it = values.find(key);
        if (it != values.end() && Same(it->second, v)) return;
        if (it != values.end() && it->second.index() != v.index()) Add(foreign, key);
        if (it != values.end()) it->second = std::move(v);
        else Insert(key, std::move(v));
        Written(key);
    }

    // A key given a new value: written at the next save, its foreign row kept aside first.
    void Written(std::string_view key) {
        if (!foreign.empty() && foreign.contains(key)) Add(replacing, key);
        MarkDirty(key);
    }

    // A key new to the store takes an entry made ahead when its name fits the entry's room.
    void Insert(std::string_view key, Value v) {
        if (spareValues.empty() || key.size() > spareValues.back().key().capacity()) {
            values.emplace(key, std::move(v));
            return;
        }
        auto entry = std::move(spareValues.back());
        spareValues.pop_back();
        entry.key().assign(key);
        entry.mapped() = std::move(v);
        values.insert(std::move(entry));
    }

    // Room for keys written for the first time in a run (a level reached, a gun used): entries
    // made ahead with room for an ordinary key's name, in the values and in the changed keys, and
    // both tables sized for them. They hold nothing until taken, so nothing else sees them.
    void KeepRoomForNewKeys() {
        constexpr size_t kNewKeys = 32;
        constexpr size_t kKeyRoom = 48;
        const std::string ahead = "\x01room";  // no key the game writes
        values.reserve(values.size() + kNewKeys);
        dirty.reserve(kNewKeys);
        while (spareValues.size() < kNewKeys) {
            auto [it, made] = values.try_emplace(ahead, 0);
            if (!made) break;
            spareValues.push_back(values.extract(it));
            spareValues.back().key().reserve(kKeyRoom);
        }
        while (spareDirty.size() < kNewKeys) {
            auto [it, made] = dirty.insert(ahead);
            if (!made) break;
            spareDirty.push_back(dirty.extract(it));
            spareDirty.back().value().reserve(kKeyRoom);
        }
    }

    // A text over the text it replaces keeps that one's room: a value stored again and again
    // (a balance, a board) allocates nothing.
    void SetString(std::string_view key, std::string_view text) {
        Ensure();
        auto it = values.find(key);
        auto* old = it == values.end() ? nullptr : std::get_if<std::string>(&it->second);
        if (auto room = it != values.end() ? spareTexts.end() : SpareText(key); room != spareTexts.end()) {
            auto entry = std::move(*room);
            spareTexts.erase(room);
            std::get<std::string>(entry.mapped()).assign(text);
            values.insert(std::move(entry));
            Written(key);
            return;
        }
        if (!old) {
            Set(key, std::string(text));
            return;
        }
        if (*old == text) return;
        old->assign(text);
        MarkDirty(key);
    }

    // Room for a text of `size` under `key`: in the text it holds, else in an entry made for
    // its first text, held apart until that is written.
    void KeepRoomForText(std::string_view key, size_t size) {
        Ensure();
        if (auto it = values.find(key); it != values.end()) {
            if (auto* text = std::get_if<std::string>(&it->second)) text->reserve(size);
            return;
        }
        if (auto room = SpareText(key); room != spareTexts.end()) {
            std::get<std::string>(room->mapped()).reserve(size);
            return;
        }
        auto made = values.try_emplace(std::string(key), std::string()).first;
        spareTexts.push_back(values.extract(made));
        std::get<std::string>(spareTexts.back().mapped()).reserve(size);
    }

    // The entry made for `key`'s first text (KeepRoomForText), if any.
    std::vector<ValueMap::node_type>::iterator SpareText(std::string_view key) {
        return std::find_if(spareTexts.begin(), spareTexts.end(), [&](const auto& e) { return e.key() == key; });
    }

    void Remove(std::string_view key) {
        Ensure();
        if (auto it = values.find(key); it != values.end()) values.erase(it);
        MarkDirty(key);
    }

    // The dirty set's entries are kept once written, for the next keys that change.
    void MarkDirty(std::string_view key) {
        if (dirty.contains(key)) return;
        if (spareDirty.empty()) {
            dirty.emplace(key);
            return;
        }
        auto entry = std::move(spareDirty.back());
        spareDirty.pop_back();
        entry.value().assign(key);
        dirty.insert(std::move(entry));
    }
    void DirtyWritten() {
        constexpr size_t kKept = 64;
        while (!dirty.empty()) {
            auto entry = dirty.extract(dirty.begin());
            if (spareDirty.size() < kKept) spareDirty.push_back(std::move(entry));
        }
    }

    bool WriteChanges(std::string& why, int waitMs) {
        if (!OpenForWriting(why, waitMs)) return false;
        sqlite3_stmt* upsert = nullptr;
        sqlite3_stmt* remove = nullptr;
        int rc = Exec("BEGIN IMMEDIATE");
        if (rc == SQLITE_OK && cleared) rc = Exec("DELETE FROM prefs");
        if (rc == SQLITE_OK)
            rc = sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO prefs (key, kind, ivalue, fvalue, svalue) VALUES (?, ?, ?, ?, ?)",
                                    -1, &upsert, nullptr);
        if (rc == SQLITE_OK) rc = sqlite3_prepare_v2(db, "DELETE FROM prefs WHERE key = ?", -1, &remove, nullptr);
        for (auto it = dirty.begin(); rc == SQLITE_OK && it != dirty.end(); ++it) {
            const std::string& key = *it;
            auto found = values.find(key);
            if (found != values.end() && std::holds_alternative<Foreign>(found->second)) continue;
            if (replacing.count(key)) {
                rc = KeepReplacedRow(db, key);
                if (rc != SQLITE_OK) break;
                Log::Warning(Str(Name(), ": \"", key, "\" held a value of another kind or size; its row is kept in ",
                                 "prefs_replaced before it is written over"));
            }
            sqlite3_stmt* q = found == values.end() ? remove : upsert;
            sqlite3_reset(q);
            sqlite3_clear_bindings(q);
            sqlite3_bind_text(q, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
            if (found != values.end()) {
                const Value& v = found->second;
                sqlite3_bind_int(q, 2, static_cast<int>(v.index()));
                if (auto* i = std::get_if<int>(&v)) sqlite3_bind_int(q, 3, *i);
                else if (auto* f = std::get_if<float>(&v)) sqlite3_bind_double(q, 4, *f);
                else {
                    const auto& s = std::get<std::string>(v);
                    sqlite3_bind_text(q, 5, s.data(), static_cast<int>(s.size()), SQLITE_STATIC);
                }
            }
            rc = sqlite3_step(q) == SQLITE_DONE ? SQLITE_OK : sqlite3_errcode(db);
        }
        if (rc != SQLITE_OK) why = Error(rc);
        sqlite3_finalize(upsert);
        sqlite3_finalize(remove);
        if (rc == SQLITE_OK) rc = Exec("COMMIT");
        if (rc == SQLITE_OK) {
            for (const auto& key : replacing) foreign.erase(key);
            replacing.clear();
            std::string flushed;  // the new file's name is on the disk too
            if (madeFile) FileWrite::SyncFolder(file.parent_path(), flushed);
            madeFile = false;
            fileThere = true;
            return true;
        }
        if (why.empty()) why = Error(rc);
        if (!sqlite3_get_autocommit(db)) Exec("ROLLBACK");
        return false;
    }

    // A file deleted while the game runs is made again, with every value.
    void MakeAgainIfGone() {
        std::error_code ec;
        if (!fileThere || std::filesystem::exists(file, ec) || ec) return;
        Log::Warning(Str(Name(), " is gone; it is made again with every value at this save"));
        CloseDb();
        madeFile = true;
        fileThere = false;
        std::string made;
        FileWrite::CreateFolders(file.parent_path(), made);  // a failure shows at the first write
        for (const auto& [key, value] : values) MarkDirty(key);
    }

    bool Save(const char* caller, int waitMs = kWriteWaitMs) {
        if (!opened || (dirty.empty() && !cleared)) return true;
        std::string why = mayWrite ? "" : "its values could not be read, so nothing is written over it";
        if (mayWrite) MakeAgainIfGone();
        if (mayWrite && WriteChanges(why, waitMs)) {
            commitCallers[commits % PlayerPrefs::kCommitsKept] = caller;
            ++commits;
            DirtyWritten();
            cleared = false;
            if (failing)
                Log::Info(Str(Name(), ": written again after ", failedSaves, failedSaves == 1 ? " save" : " saves",
                              " that could not be"));
            failing = false;
            failedSaves = 0;
            return true;
        }
        ++failedSaves;
        if (!failing) {
            failing = true;
            Log::Error(Str(Name(), " cannot be written (", why, "); the game goes on",
                           mayWrite ? " and writes it as soon as it can" : ""));
            if (onWriteFailure) onWriteFailure();
        }
        return false;
    }
};

Store& store() {
    static Store s;
    return s;
}

}  // namespace

void PlayerPrefs::SetInt(std::string_view key, int value) { store().Set(key, value); }
void PlayerPrefs::SetFloat(std::string_view key, float value) { store().Set(key, value); }
void PlayerPrefs::SetString(std::string_view key, std::string_view value) { store().SetString(key, value); }
void PlayerPrefs::KeepRoomForText(std::string_view key, size_t size) { store().KeepRoomForText(key, size); }

// The stored value when the key holds a T, else none.
template <typename T>
static const T* Find(std::string_view key) {
    store().Ensure();
    auto it = store().values.find(key);
    return it == store().values.end() ? nullptr : std::get_if<T>(&it->second);
}

int PlayerPrefs::GetInt(std::string_view key, int d) {
    const int* v = Find<int>(key);
    return v ? *v : d;
}
float PlayerPrefs::GetFloat(std::string_view key, float d) {
    const float* v = Find<float>(key);
    return v ? *v : d;
}
std::string PlayerPrefs::GetString(std::string_view key, std::string_view d) {
    const std::string* v = Find<std::string>(key);
    return v ? *v : std::string(d);
}

bool PlayerPrefs::HasKey(std::string_view key) {
    store().Ensure();
    return store().values.contains(key);
}

void PlayerPrefs::DeleteKey(std::string_view key) { store().Remove(key); }

void PlayerPrefs::DeleteAll() {
    Store& s = store();
    s.Ensure();
    s.values.clear();
    s.dirty.clear();
    s.cleared = true;
}

bool PlayerPrefs::Save(const char* caller) { return store().holds > 0 || store().Save(caller); }

PlayerPrefs::SaveTogether::SaveTogether(const char* caller) {
    if (store().holds++ == 0) store().holdCaller = caller;
}

PlayerPrefs::SaveTogether::~SaveTogether() {
    if (--store().holds == 0) store().Save(store().holdCaller);
}

void PlayerPrefs::Open(const std::filesystem::path& file, std::chrono::milliseconds lockWait) {
    Store& s = store();
    s.Save("PlayerPrefs::Open");
    s.Open(file, lockWait);
}

void PlayerPrefs::OpenTrying(const std::filesystem::path& file, std::chrono::milliseconds firstTry) {
    Open(file, firstTry);
    store().lockWaitMs = static_cast<int>(kLockWait.count());
}

void PlayerPrefs::Close() {
    Store& s = store();
    s.Save("PlayerPrefs::Close", s.lockWaitMs);  // at quit another program's lock is waited for as long as at the start
    s.CloseDb();
    s.values.clear();
    s.dirty.clear();
    s.foreign.clear();
    s.replacing.clear();
    s.cleared = false;
    s.opened = false;
}

std::filesystem::path PlayerPrefs::FilePath() {
    store().Ensure();
    return store().file;
}

void PlayerPrefs::SetWriteFailureHandler(std::function<void()> handler) { store().onWriteFailure = std::move(handler); }
void PlayerPrefs::SetMovedAsideHandler(std::function<void()> handler) { store().onMovedAside = std::move(handler); }

bool PlayerPrefs::IsRead() {
    store().Ensure();
    return !store().unread;
}

bool PlayerPrefs::IsLocked() { return !IsRead() && store().locked; }

bool PlayerPrefs::ReadAgain(std::chrono::milliseconds lockWait) {
    store().Ensure();
    return IsRead() || store().ReadAgain(lockWait);
}

int PlayerPrefs::CommitCount() { return store().commits; }

const char* PlayerPrefs::CommitCaller(int index) {
    const Store& s = store();
    const int kept = std::min(s.commits, kCommitsKept);
    if (index < 0 || index >= kept) return "";
    return s.commitCallers[(s.commits - kept + index) % kCommitsKept];
}

void PlayerPrefs::ClearCommits() { store().commits = 0; }

}  // namespace engine
