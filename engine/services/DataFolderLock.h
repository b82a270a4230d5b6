// One game per data folder: the first program to take the folder's lock plays on it; a second
// one is told who holds it and must not touch the store. The locks are the operating system's
// (flock), so they go with the process that held them, however it ended. The folder itself is
// locked, so deleting, renaming or replacing a file in it frees nothing; <folder>/game.lock is
// locked too, as earlier versions of the game look only at that file.
#pragma once
#include <filesystem>
#include <string>

namespace engine {

class DataFolderLock {
public:
    // Takes the lock of `folder` for the rest of the process (again for the same folder: true).
    // False, with the reason, only when another process holds it; where no lock can be made
    // it is true and `why` says so, for the log.
    static bool Take(const std::filesystem::path& folder, std::string& why);
    // Lets it go (tests; a process ending does this by itself).
    static void Release();
};

}  // namespace engine
