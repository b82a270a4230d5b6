#include "engine/services/DataFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/core/FileWrite.h"

namespace engine {
namespace {

struct Held {
    int fd = -1;
    std::filesystem::path folder;
};
Held& held() {
    static Held h;
    return h;
}

}  // namespace

bool DataFolderLock::Take(const std::filesystem::path& folder, std::string& why) {
    Held& h = held();
    if (h.fd >= 0 && h.folder == folder) return true;
    Release();
    std::string made;
    FileWrite::CreateFolders(folder, made);
    const std::filesystem::path file = folder / "game.lock";
    int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);  // a read-only folder
    if (fd < 0) {
        // Nothing can write the store there either, so no game can write over another's.
        why = "its lock file " + file.string() + " cannot be made (" + std::strerror(errno) + "); played unlocked";
        return true;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        ::close(fd);
        if (err == EWOULDBLOCK) {
            why = "another game or editor is playing on it";
            return false;
        }
        why = "its lock file " + file.string() + " cannot be locked (" + std::strerror(err) + "); played unlocked";
        return true;
    }
    h.fd = fd;
    h.folder = folder;
    return true;
}

void DataFolderLock::Release() {
    Held& h = held();
    if (h.fd >= 0) ::close(h.fd);
    h.fd = -1;
    h.folder.clear();
}

}  // namespace engine
