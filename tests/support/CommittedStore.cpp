#include "support/CommittedStore.h"

#include <sqlite3.h>

#include "engine/services/PlayerPrefs.h"

namespace testing_support {

std::optional<std::string> Committed(const std::string& key) {
    sqlite3* db = nullptr;
    std::optional<std::string> out;
    if (sqlite3_open_v2(engine::PlayerPrefs::FilePath().string().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* q = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT coalesce(svalue, ivalue, fvalue) FROM prefs WHERE key = ?", -1, &q, nullptr) ==
            SQLITE_OK) {
            sqlite3_bind_text(q, 1, key.c_str(), -1, SQLITE_TRANSIENT);
            if (sqlite3_step(q) == SQLITE_ROW && sqlite3_column_text(q, 0))
                out = reinterpret_cast<const char*>(sqlite3_column_text(q, 0));
        }
        sqlite3_finalize(q);
    }
    sqlite3_close(db);
    return out;
}

}  // namespace testing_support
