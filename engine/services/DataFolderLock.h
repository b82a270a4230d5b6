// One game per data folder: the first program to take the folder's lock plays on it; a second
// one is told who holds it and must not touch the store. The lock is the operating system's
// (flock on <folder>/game.lock), so it goes with the process that held it, however it ended.
#pragma once
#include <filesystem>
#include <string>

namespace engine {

class DataFolderLock {
public:
    // Takes the lock of `folder` for the rest of the process (again for the same folder: true).
    // False, with the reason, only when another process holds it; where no lock can be made
    // (a read-only folder) it is true and `why` says so, for the log.
    static bool Take(const std::filesystem::path& folder, std::string& why);
    // Lets it go (tests; a process ending does this by itself).
    static void Release();
};

}  // namespace engine
