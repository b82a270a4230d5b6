/*
 * Reads the settings rows through a connection the caller owns, and brings their table into shape
 * for writing. ReadRows and MakeWritable both ask Columns first what the table looks like:
 * ReadRows fits its SELECT to the answer and changes nothing in the database, while MakeWritable
 * alters the table. KeepReplacedRow names all the value columns, so it relies on a table
 * MakeWritable has been through. Failures come back as SQLite result codes.
 */
#include "engine/services/PrefsTable.h"

#include <cmath>
#include <limits>
#include <set>

namespace engine::prefs_table {
namespace {

constexpr const char* kCreate =
    "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, ivalue INTEGER, "
    "fvalue REAL, svalue TEXT)";
// The first six characters of each entry are the column's name; MakeWritable cuts them off to
// compare, so a new entry must keep that length.
constexpr const char* kValueColumns[] = {"ivalue INTEGER", "fvalue REAL", "svalue TEXT"};

int Exec(sqlite3* db, const std::string& sql) { return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr); }

// The table's columns, and whether `key` is its primary key; false when there is no table.
bool Columns(sqlite3* db, std::set<std::string>& names, bool& keyed, int& rc) {
    names.clear();
    keyed = false;
    sqlite3_stmt* q = nullptr;
    rc = sqlite3_prepare_v2(db, "PRAGMA table_info(prefs)", -1, &q, nullptr);
    if (rc != SQLITE_OK) return false;
    while ((rc = sqlite3_step(q)) == SQLITE_ROW) {
        const unsigned char* name = sqlite3_column_text(q, 1);
        if (!name) continue;
        names.insert(reinterpret_cast<const char*>(name));
        // Column 5 of table_info is the column's place in the primary key, 0 when it has none.
        if (std::string(reinterpret_cast<const char*>(name)) == "key" && sqlite3_column_int(q, 5) > 0) keyed = true;
    }
    sqlite3_finalize(q);
    if (rc != SQLITE_DONE) return false;
    rc = SQLITE_OK;
    return !names.empty();
}

// A value past the int's range reads as 0: its nearest limit (a balance of minus two billion, a
// level no win can follow) would be played and written back as if it were the player's.
int ToInt(sqlite3_int64 v, bool& wide) {
    // 3000000000 sets wide and reads as 0; 2147483647 still fits and is kept.
    wide = v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max();
    return wide ? 0 : static_cast<int>(v);
}

float ToFloat(double v) {
    // Converting a finite double beyond the float's range is undefined in C++, so 1e300 becomes
    // the largest float first. NaN and infinities have float forms and pass unchanged.
    constexpr double hi = std::numeric_limits<float>::max();
    if (std::isnan(v) || std::isinf(v)) return static_cast<float>(v);
    return static_cast<float>(v < -hi ? -hi : v > hi ? hi : v);
}

}  // namespace

int ReadRows(sqlite3* db, const std::function<void(Row&)>& row, std::string& why) {
    std::set<std::string> names;
    bool keyed = false;
    int rc = SQLITE_OK;
    if (!Columns(db, names, keyed, rc)) {
        if (rc != SQLITE_OK) why = sqlite3_errmsg(db);
        return rc;  // no table yet: no values
    }
    if (!names.count("key") || !names.count("kind")) {
        why = "its table prefs has no key or kind column";
        return SQLITE_ERROR;
    }
    // A missing value column is selected as the literal NULL, which keeps the column numbers below
    // fixed and reads as 0, 0.0 or empty text.
    auto column = [&](const char* name) { return names.count(name) ? std::string(name) : std::string("NULL"); };
    const std::string sql = "SELECT key, kind, " + column("ivalue") + ", " + column("fvalue") + ", " +
                            column("svalue") + " FROM prefs WHERE key IS NOT NULL ORDER BY rowid";
    sqlite3_stmt* q = nullptr;
    rc = sqlite3_prepare_v2(db, sql.c_str(), -1, &q, nullptr);
    if (rc != SQLITE_OK) {
        why = sqlite3_errmsg(db);
        return rc;
    }
    // One Row serves the whole loop and has each field set anew per row, so the callback may move
    // its strings out but must not keep a reference to it.
    Row r;
    while ((rc = sqlite3_step(q)) == SQLITE_ROW) {
        r.key.assign(reinterpret_cast<const char*>(sqlite3_column_text(q, 0)), sqlite3_column_bytes(q, 0));
        bool odd = false;
        r.kind = sqlite3_column_type(q, 1) == SQLITE_INTEGER ? ToInt(sqlite3_column_int64(q, 1), odd) : -1;
        // Without this, a kind of 4294967298 would come out of ToInt as 0 and pass for an int row.
        if (odd) r.kind = -1;  // a kind past 32 bits is no kind this build knows
        r.stored = sqlite3_column_int64(q, 2);
        r.i = ToInt(r.stored, r.wide);
        r.f = ToFloat(sqlite3_column_double(q, 3));
        const unsigned char* t = sqlite3_column_text(q, 4);
        r.s.assign(t ? reinterpret_cast<const char*>(t) : "", t ? sqlite3_column_bytes(q, 4) : 0);
        row(r);
    }
    sqlite3_finalize(q);
    if (rc == SQLITE_DONE) return SQLITE_OK;
    why = sqlite3_errmsg(db);
    return rc;
}

// Call it with no transaction open: the rebuild starts its own, and SQLite refuses a BEGIN inside
// another.
int MakeWritable(sqlite3* db, std::string& why) {
    int rc = Exec(db, kCreate);
    std::set<std::string> names;
    bool keyed = false;
    if (rc == SQLITE_OK) Columns(db, names, keyed, rc);
    for (const char* column : kValueColumns) {
        const std::string name = std::string(column).substr(0, 6);
        // Added columns hold NULL in the rows already there. After a first failure rc stays set,
        // and the remaining steps are skipped.
        if (rc == SQLITE_OK && !names.count(name)) rc = Exec(db, std::string("ALTER TABLE prefs ADD COLUMN ") + column);
    }
    if (rc == SQLITE_OK && !keyed) {
        // Without its key every save would add rows; rebuilt in one transaction, last row wins.
        rc = Exec(db, "BEGIN IMMEDIATE; CREATE TABLE prefs_keyed (key TEXT PRIMARY KEY NOT NULL, "
                      "kind INTEGER NOT NULL, ivalue INTEGER, fvalue REAL, svalue TEXT); "
                      "INSERT OR REPLACE INTO prefs_keyed SELECT key, kind, ivalue, fvalue, svalue FROM prefs "
                      "WHERE key IS NOT NULL AND kind IS NOT NULL ORDER BY rowid; "
                      "DROP TABLE prefs; ALTER TABLE prefs_keyed RENAME TO prefs; COMMIT");
        // Autocommit is off only while a transaction is open, so a BEGIN that failed on a lock
        // skips the rollback. The message is taken first because the ROLLBACK would replace it.
        if (rc != SQLITE_OK && !sqlite3_get_autocommit(db)) {
            why = sqlite3_errmsg(db);
            Exec(db, "ROLLBACK");
            return rc;
        }
    }
    if (rc != SQLITE_OK) why = sqlite3_errmsg(db);
    return rc;
}

int KeepReplacedRow(sqlite3* db, const std::string& key) {
    int rc = Exec(db,
                  "CREATE TABLE IF NOT EXISTS prefs_replaced (key TEXT NOT NULL, kind INTEGER, ivalue INTEGER, "
                  "fvalue REAL, svalue TEXT, replaced_at TEXT NOT NULL)");
    sqlite3_stmt* q = nullptr;
    if (rc == SQLITE_OK)
        rc = sqlite3_prepare_v2(db,
                                "INSERT INTO prefs_replaced SELECT key, kind, ivalue, fvalue, svalue, "
                                "datetime('now') FROM prefs WHERE key = ?",
                                -1, &q, nullptr);
    if (rc != SQLITE_OK) return rc;
    // SQLITE_STATIC makes SQLite use the key's own bytes without a copy; key outlives the
    // statement, which is finalized below.
    sqlite3_bind_text(q, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    // A key with no stored row copies nothing and still counts as success.
    rc = sqlite3_step(q) == SQLITE_DONE ? SQLITE_OK : sqlite3_errcode(db);
    sqlite3_finalize(q);
    return rc;
}

}  // namespace engine::prefs_table
