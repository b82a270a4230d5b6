#include "engine/services/PlayerPrefs.h"

#include <sqlite3.h>

#include <chrono>
#include <unordered_map>
#include <variant>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

using Value = std::variant<int, float, std::string>;
enum Kind { KindInt = 0, KindFloat = 1, KindString = 2 };

struct Store {
    sqlite3* db = nullptr;
    std::filesystem::path file;
    std::unordered_map<std::string, Value> values;
    bool inTransaction = false;
    bool walMode = false;
    bool opened = false;
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* remove = nullptr;

    ~Store() { CloseDb(); }

    bool Exec(const char* sql) {
        char* err = nullptr;
        if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
            Log::Error(Str("Settings store (", file.string(), "): ", err ? err : "error"));
            sqlite3_free(err);
            return false;
        }
        return true;
    }

    void CloseDb() {
        if (!db) return;
        if (inTransaction) Exec("COMMIT");
        inTransaction = false;
        walMode = false;
        sqlite3_finalize(upsert);
        sqlite3_finalize(remove);
        upsert = remove = nullptr;
        sqlite3_close(db);
        db = nullptr;
    }

    // Reads every row; false when the file is not a usable store.
    bool TryOpen() {
        values.clear();
        if (sqlite3_open_v2(file.string().c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
            return false;
        sqlite3_busy_timeout(db, 2000);
        char* err = nullptr;
        if (sqlite3_exec(db,
                         "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, "
                         "ivalue INTEGER, fvalue REAL, svalue TEXT)",
                         nullptr, nullptr, &err) != SQLITE_OK) {
            sqlite3_free(err);
            return false;
        }
        sqlite3_stmt* q = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &q, nullptr) != SQLITE_OK) return false;
        bool ok = false;
        if (sqlite3_step(q) == SQLITE_ROW) {
            const unsigned char* t = sqlite3_column_text(q, 0);
            ok = t && std::string(reinterpret_cast<const char*>(t)) == "ok";
        }
        sqlite3_finalize(q);
        if (!ok) return false;
        if (sqlite3_prepare_v2(db, "SELECT key, kind, ivalue, fvalue, svalue FROM prefs", -1, &q, nullptr) != SQLITE_OK)
            return false;
        int rc;
        while ((rc = sqlite3_step(q)) == SQLITE_ROW) {
            std::string key(reinterpret_cast<const char*>(sqlite3_column_text(q, 0)), sqlite3_column_bytes(q, 0));
            switch (sqlite3_column_int(q, 1)) {
                case KindInt: values[key] = sqlite3_column_int(q, 2); break;
                case KindFloat: values[key] = static_cast<float>(sqlite3_column_double(q, 3)); break;
                default: {
                    const unsigned char* t = sqlite3_column_text(q, 4);
                    values[key] = std::string(t ? reinterpret_cast<const char*>(t) : "", sqlite3_column_bytes(q, 4));
                }
            }
        }
        sqlite3_finalize(q);
        if (rc != SQLITE_DONE) return false;
        return sqlite3_prepare_v2(db,
                                  "INSERT OR REPLACE INTO prefs (key, kind, ivalue, fvalue, svalue) VALUES (?, ?, ?, ?, ?)",
                                  -1, &upsert, nullptr) == SQLITE_OK &&
               sqlite3_prepare_v2(db, "DELETE FROM prefs WHERE key = ?", -1, &remove, nullptr) == SQLITE_OK;
    }

    void Open(const std::filesystem::path& f) {
        CloseDb();
        file = f;
        opened = true;
        std::error_code ec;
        std::filesystem::create_directories(file.parent_path(), ec);
        if (TryOpen()) return;
        CloseDb();
        auto stamp = std::chrono::duration_cast<std::chrono::seconds>(
                         std::chrono::system_clock::now().time_since_epoch()).count();
        std::filesystem::path aside = file;
        aside += ".corrupt-" + std::to_string(stamp);
        for (int n = 1; std::filesystem::exists(aside, ec); ++n) {  // never over an earlier one
            aside = file;
            aside += ".corrupt-" + std::to_string(stamp) + "-" + std::to_string(n);
        }
        std::filesystem::rename(file, aside, ec);
        Log::Error(Str("Settings store ", file.string(), " could not be read; moved aside to ", aside.string(),
                       " and starting fresh"));
        for (const char* suffix : {"-journal", "-wal", "-shm"}) {
            std::filesystem::path side = file;
            side += suffix;
            std::filesystem::remove(side, ec);
        }
        if (!TryOpen()) {
            Log::Error(Str("Settings store ", file.string(), " cannot be created; settings last for this run only"));
            CloseDb();
        }
    }

    void Ensure() {
        if (!opened) Open(Application::persistentDataPath() / "prefs.sqlite");
    }

    void Begin() {
        if (!db || inTransaction) return;
        if (!walMode) {
            // Set before the first write, so a store only read pays nothing. In WAL mode a
            // commit survives a crash of the game without waiting for the disk each time.
            sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
            walMode = true;
        }
        inTransaction = Exec("BEGIN");
    }

    void Write(const std::string& key, const Value& v) {
        Ensure();
        values[key] = v;
        if (!db) return;
        Begin();
        sqlite3_reset(upsert);
        sqlite3_clear_bindings(upsert);
        sqlite3_bind_text(upsert, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(upsert, 2, static_cast<int>(v.index()));
        if (auto* i = std::get_if<int>(&v)) sqlite3_bind_int(upsert, 3, *i);
        else if (auto* f = std::get_if<float>(&v)) sqlite3_bind_double(upsert, 4, *f);
        else {
            const auto& s = std::get<std::string>(v);
            sqlite3_bind_text(upsert, 5, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
        }
        if (sqlite3_step(upsert) != SQLITE_DONE)
            Log::Error(Str("Settings store: writing '", key, "' failed: ", sqlite3_errmsg(db)));
    }
};

Store& store() {
    static Store s;
    return s;
}

}  // namespace

void PlayerPrefs::SetInt(const std::string& key, int value) { store().Write(key, value); }
void PlayerPrefs::SetFloat(const std::string& key, float value) { store().Write(key, value); }
void PlayerPrefs::SetString(const std::string& key, const std::string& value) { store().Write(key, value); }

// The stored value when the key holds a T, else the default.
template <typename T>
static T Read(const std::string& key, const T& d) {
    store().Ensure();
    auto it = store().values.find(key);
    if (it == store().values.end()) return d;
    auto* v = std::get_if<T>(&it->second);
    return v ? *v : d;
}

int PlayerPrefs::GetInt(const std::string& key, int d) { return Read(key, d); }
float PlayerPrefs::GetFloat(const std::string& key, float d) { return Read(key, d); }
std::string PlayerPrefs::GetString(const std::string& key, const std::string& d) { return Read(key, d); }

bool PlayerPrefs::HasKey(const std::string& key) {
    store().Ensure();
    return store().values.count(key) > 0;
}

void PlayerPrefs::DeleteKey(const std::string& key) {
    Store& s = store();
    s.Ensure();
    s.values.erase(key);
    if (!s.db) return;
    s.Begin();
    sqlite3_reset(s.remove);
    sqlite3_bind_text(s.remove, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    sqlite3_step(s.remove);
}

void PlayerPrefs::DeleteAll() {
    Store& s = store();
    s.Ensure();
    s.values.clear();
    if (!s.db) return;
    s.Begin();
    s.Exec("DELETE FROM prefs");
}

void PlayerPrefs::Save() {
    Store& s = store();
    if (s.db && s.inTransaction) {
        s.Exec("COMMIT");
        s.inTransaction = false;
    }
}

void PlayerPrefs::Open(const std::filesystem::path& file) { store().Open(file); }

void PlayerPrefs::Close() {
    store().CloseDb();
    store().values.clear();
    store().opened = false;
}

std::filesystem::path PlayerPrefs::FilePath() {
    store().Ensure();
    return store().file;
}

}  // namespace engine
