// The settings store's table in SQLite, as PlayerPrefs reads and writes it:
//   prefs (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, ivalue INTEGER, fvalue REAL, svalue TEXT)
// kind 0 is an int (ivalue), 1 a float (fvalue), 2 a string (svalue). A store written by another
// version may differ: a kind this build does not know, an int past 32 bits, a table without its
// key or without a value column. Those are read as well as they can be, and mended only when
// the store is written: rows written over with a value of another kind are first copied to
// prefs_replaced, with the time.
#pragma once
#include <sqlite3.h>

#include <functional>
#include <string>

namespace engine::prefs_table {

enum Kind { KindInt = 0, KindFloat = 1, KindString = 2 };

// One row as read: `kind` as stored; an int past the int's range reads as 0 (`wide` says it
// was), a float past the float's is taken to its nearest limit.
struct Row {
    std::string key;
    int kind = KindString;
    bool wide = false;
    long long stored = 0;  // the int as stored (past the int's range when wide)
    int i = 0;
    float f = 0.0f;
    std::string s;
};

// Calls `row` for each row in the order stored (a key given twice: the last one counts).
// SQLITE_OK, also when there is no table yet; else the error, with the reason in `why`.
int ReadRows(sqlite3* db, const std::function<void(Row&)>& row, std::string& why);

// Makes the table ready to write: made when missing, its missing value columns added, rebuilt
// with its primary key when it has none (the last row of a key kept). The reason in `why`.
int MakeWritable(sqlite3* db, std::string& why);

// Copies the stored row of `key` to prefs_replaced with the time, inside the open transaction.
int KeepReplacedRow(sqlite3* db, const std::string& key);

}  // namespace engine::prefs_table
