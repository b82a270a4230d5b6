// Another program holding the settings store in a write transaction, until Release or its end:
//   StoreLock other(mData / "prefs.sqlite");   ...   other.Release();
#pragma once
#include <sqlite3.h>

#include <filesystem>

class StoreLock {
public:
    explicit StoreLock(const std::filesystem::path& file) {
        sqlite3_open(file.c_str(), &mDb);
        sqlite3_exec(mDb, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
    }
    void Release() {
        if (!mDb) return;
        sqlite3_exec(mDb, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(mDb);
        mDb = nullptr;
    }
    ~StoreLock() { Release(); }
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;

private:
    sqlite3* mDb = nullptr;
};
