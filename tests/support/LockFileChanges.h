// What can become of a data folder's game.lock while a game holds the folder: each change by
// name, done to the file.
#pragma once
#include <filesystem>
#include <fstream>
#include <span>

namespace testing_support {

struct LockFileChange {
    const char* name;
    void (*change)(const std::filesystem::path& file);
};

// Deleted, renamed, or replaced by another file.
inline std::span<const LockFileChange> LockFileChanges() {
    static const LockFileChange changes[] = {
        {"deleted", [](const std::filesystem::path& file) { std::filesystem::remove(file); }},
        {"renamed", [](const std::filesystem::path& file) { std::filesystem::rename(file, file.string() + ".old"); }},
        {"replaced", [](const std::filesystem::path& file) {
             std::filesystem::remove(file);
             std::ofstream(file) << "another file\n";
         }},
    };
    return changes;
}

}  // namespace testing_support
