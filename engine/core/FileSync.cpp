/*
 * Flushes a file or folder by opening its path just for the fsync, and makes missing folders one
 * level at a time, outermost first, with the parent flushed after each one made.
 */
#include "engine/core/FileSync.h"

#include <fcntl.h>
#include <unistd.h>

#include <vector>

namespace engine {
namespace {

bool Sync(const std::filesystem::path& path, int flags) {
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

}  // namespace

bool FlushFile(const std::filesystem::path& path) { return Sync(path, O_RDONLY); }

bool FlushFolder(const std::filesystem::path& folder) {
    // An empty path, the parent of a bare name such as "x", stands for the current folder.
    return Sync(folder.empty() ? std::filesystem::path(".") : folder, O_RDONLY | O_DIRECTORY);
}

bool MakeFolders(const std::filesystem::path& folder) {
    namespace fs = std::filesystem;
    std::error_code ec;
    std::vector<fs::path> missing;  // deepest first
    for (fs::path p = folder; !p.empty() && !fs::exists(p, ec); p = p.parent_path()) {
        missing.push_back(p);
        // A root is its own parent, so the walk would not end there without this.
        if (p == p.parent_path()) break;
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        if (fs::create_directory(*it, ec)) FlushFolder(it->parent_path());
    }
    return fs::is_directory(folder, ec);
}

}  // namespace engine
