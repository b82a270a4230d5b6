/*
 * Writes files and folders so that each change is flushed before the next step relies on it.
 * Replace fills a temporary file, flushes it, renames it over the target and ends in SyncFolder;
 * CreateFolders runs SyncFolder after each level it makes. Both kinds of flush go through Sync,
 * which tells the one shared observer. The first failure puts its reason in `error` and stops the
 * work.
 */
#include "engine/core/FileWrite.h"

#include <fcntl.h>
#include <unistd.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace engine::FileWrite {
namespace fs = std::filesystem;

namespace {
std::function<void(const fs::path&)>& Observer() {
    static std::function<void(const fs::path&)> observer;
    return observer;
}

// The errno comes in as a value, because the string work here may change errno before strerror
// would read it.
std::string Reason(const std::string& what, const fs::path& p, int err) {
    return what + " '" + p.lexically_normal().string() + "': " + std::strerror(err);
}

// fsync of an open descriptor; a file system that cannot flush a folder (EINVAL) is no fault.
bool Sync(int fd, const fs::path& p, bool folder, std::string& error) {
    if (::fsync(fd) != 0 && !(folder && (errno == EINVAL || errno == ENOTSUP))) {
        error = Reason("cannot flush", p, errno);
        return false;
    }
    // Told only once the flush has passed, so what an observer records is in flush order, with no
    // failed ones in it.
    if (Observer()) Observer()(p);
    return true;
}

fs::path FolderOf(const fs::path& file) {
    fs::path parent = file.parent_path();
    return parent.empty() ? fs::path(".") : parent;
}

// One write may take only part of the bytes: of 10 with 4 taken, the next turn offers the other 6.
// A signal before anything was written just tries again. Empty input succeeds without a write.
bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}
}  // namespace

void SetSyncObserver(std::function<void(const fs::path&)> observer) { Observer() = std::move(observer); }

bool SyncFolder(const fs::path& folder, std::string& error) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        error = Reason("cannot open folder", folder, errno);
        return false;
    }
    const bool ok = Sync(fd, folder, true, error);
    ::close(fd);
    return ok;
}

bool Replace(const fs::path& file, std::string_view bytes, std::string& error) {
    // Beside the target, so the rename stays within one folder; O_TRUNC empties a temporary file
    // left by a run that was cut short.
    fs::path temp = file;
    temp += kTempSuffix;
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = Reason("cannot write", temp, errno);
        return false;
    }
    bool ok = WriteAll(fd, bytes);
    if (!ok) error = Reason("cannot write", temp, errno);
    // The content reaches the disk before the name does: a cut after the rename finds it whole.
    ok = ok && Sync(fd, temp, false, error);
    // close can still report a failed write, so it counts too, but it must not cover an earlier
    // reason.
    if (::close(fd) != 0 && ok) {
        error = Reason("cannot write", temp, errno);
        ok = false;
    }
    if (ok && ::rename(temp.c_str(), file.c_str()) != 0) {
        error = Reason("cannot replace", file, errno);
        ok = false;
    }
    if (!ok) {
        std::error_code ec;
        fs::remove(temp, ec);
        return false;
    }
    return SyncFolder(FolderOf(file), error);
}

bool CreateFolders(const fs::path& wanted, std::string& error) {
    fs::path folder = wanted.lexically_normal();
    if (!folder.has_filename()) folder = folder.parent_path();  // "a/b/" names "a/b"
    std::error_code ec;
    if (fs::is_directory(folder, ec)) return true;
    // The missing folders, outermost first.
    std::vector<fs::path> missing;
    // For "a/b/c" with only "a" there, this gives "a/b", then "a/b/c".
    for (fs::path p = folder; !p.empty() && !fs::exists(p, ec); p = p.parent_path()) {
        missing.insert(missing.begin(), p);
        if (p == p.parent_path()) break;
    }
    for (const fs::path& p : missing) {
        // EEXIST means someone else made it since the search above. It goes on to the flush like
        // the others, and the check at the end catches a plain file of that name.
        if (::mkdir(p.c_str(), 0755) != 0 && errno != EEXIST) {
            error = Reason("cannot make folder", p, errno);
            return false;
        }
        if (!SyncFolder(FolderOf(p), error)) return false;
    }
    if (!fs::is_directory(folder, ec)) {
        error = "'" + folder.string() + "' is not a folder";
        return false;
    }
    return true;
}

}  // namespace engine::FileWrite
