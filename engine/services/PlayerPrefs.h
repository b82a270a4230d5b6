// The settings store: int, float and string values by key, in one SQLite database in the
// player's data folder. Reads come from memory; writes go to the database inside an open
// transaction that Save() commits. A database that cannot be opened or is corrupt is moved
// aside (a log line says where) and a fresh one is used.
#pragma once
#include <filesystem>
#include <string>

namespace engine {

class PlayerPrefs {
public:
    static void SetInt(const std::string& key, int value);
    static void SetFloat(const std::string& key, float value);
    static void SetString(const std::string& key, const std::string& value);
    // A key stored with another type answers the default.
    static int GetInt(const std::string& key, int defaultValue = 0);
    static float GetFloat(const std::string& key, float defaultValue = 0.0f);
    static std::string GetString(const std::string& key, const std::string& defaultValue = "");
    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();
    static void Save();

    // Opens the store at `file` (the default is <data folder>/prefs.sqlite, opened on first use).
    static void Open(const std::filesystem::path& file);
    // Commits and closes; the next use opens the default file again.
    static void Close();
    static std::filesystem::path FilePath();
};

}  // namespace engine
