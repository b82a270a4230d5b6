#include "engine/services/DataFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <initializer_list>

#include "engine/core/FileWrite.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

struct Held {
    int folderFd = -1;
    int fileFd = -1;
    std::filesystem::path folder;
};
Held& held() {
    static Held h;
    return h;
}

constexpr const char* kInUse = "another game or editor is playing on it";

// What locking one thing came to.
enum class Locked { Yes, HeldByAnother, CannotLock };

// Opens `path` with the first of `flags` that works and locks it; the fd stays open when it is
// locked. `error` is the reason a lock could not be made.
Locked OpenAndLock(const std::filesystem::path& path, std::initializer_list<int> flags, int& fd, int& error) {
    fd = -1;
    for (int f : flags)
        if ((fd = ::open(path.c_str(), f | O_CLOEXEC, 0644)) >= 0) break;
    if (fd < 0) {
        error = errno;
        return Locked::CannotLock;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return Locked::Yes;
    error = errno;
    ::close(fd);
    fd = -1;
    return error == EWOULDBLOCK ? Locked::HeldByAnother : Locked::CannotLock;
}

}  // namespace

bool DataFolderLock::Take(const std::filesystem::path& folder, std::string& why) {
    Held& h = held();
    if ((h.folderFd >= 0 || h.fileFd >= 0) && h.folder == folder) return true;
    Release();
    std::string made;
    FileWrite::CreateFolders(folder, made);
    int folderError = 0, fileError = 0;
    const Locked onFolder = OpenAndLock(folder, {O_RDONLY | O_DIRECTORY}, h.folderFd, folderError);
    if (onFolder == Locked::HeldByAnother) {
        why = kInUse;
        return false;
    }
    const std::filesystem::path file = folder / "game.lock";
    // A read-only folder: the file can still be locked where it is there.
    const Locked onFile = OpenAndLock(file, {O_RDWR | O_CREAT, O_RDONLY}, h.fileFd, fileError);
    if (onFile == Locked::HeldByAnother) {
        Release();
        why = kInUse;
        return false;
    }
    h.folder = folder;
    if (onFolder == Locked::Yes) return true;
    if (onFile == Locked::Yes) {
        why = Str("the folder itself cannot be locked (", std::strerror(folderError), "); only its lock file ",
                  file.string(), " is");
        return true;
    }
    // Nothing can write the store there either, so no game can write over another's.
    why = Str("neither the folder nor its lock file ", file.string(), " can be locked (", std::strerror(folderError),
              "; ", std::strerror(fileError), "); played unlocked");
    return true;
}

void DataFolderLock::Release() {
    Held& h = held();
    for (int* fd : {&h.folderFd, &h.fileFd}) {
        if (*fd >= 0) ::close(*fd);
        *fd = -1;
    }
    h.folder.clear();
}

}  // namespace engine
