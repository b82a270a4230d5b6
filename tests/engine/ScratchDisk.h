// A small file system of the test's own (tmpfs) mounted on a folder, to make the faults of a
// real disk on real files: fill it up, make it read-only, give the space back.
//   ScratchDisk disk(tempDir() / "disk", 256 * 1024);
//   if (!disk.ok()) GTEST_SKIP() << disk.why();
//   disk.Fill();  disk.SetReadOnly(true);
// The mount lives in a mount namespace of this process only (as root, or in a user namespace
// where the kernel allows them); nothing outside the test sees it.
#pragma once
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

class ScratchDisk {
public:
    ScratchDisk(std::filesystem::path folder, size_t bytes) : mFolder(std::move(folder)) {
        std::filesystem::create_directories(mFolder);
        if (!EnterOwnMounts()) return;
        const std::string options = "size=" + std::to_string(bytes);
        if (::mount("goldshot-test", mFolder.c_str(), "tmpfs", 0, options.c_str()) != 0) {
            mWhy = std::string("cannot mount a tmpfs: ") + std::strerror(errno);
            return;
        }
        mMounted = true;
    }
    ~ScratchDisk() {
        if (mMounted) ::umount2(mFolder.c_str(), MNT_DETACH);
    }

    bool ok() const { return mMounted; }
    const std::string& why() const { return mWhy; }
    const std::filesystem::path& folder() const { return mFolder; }

    bool SetReadOnly(bool readOnly) {
        return ::mount(nullptr, mFolder.c_str(), nullptr, MS_REMOUNT | (readOnly ? MS_RDONLY : 0), nullptr) == 0;
    }
    // Writes a filler file until no byte is left.
    void Fill() {
        int fd = ::open(Filler().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0) return;
        char block[4096] = {};
        while (::write(fd, block, sizeof block) > 0) {
        }
        while (::write(fd, block, 1) > 0) {
        }
        ::close(fd);
    }
    void Free() { std::filesystem::remove(Filler()); }

private:
    std::filesystem::path Filler() const { return mFolder / "filler"; }

    bool EnterOwnMounts() {
        if (::geteuid() != 0) {
            // An unprivileged user may own a user namespace, and mounts inside it.
            const uid_t uid = ::geteuid();
            const gid_t gid = ::getegid();
            if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
                mWhy = std::string("no user namespace: ") + std::strerror(errno);
                return false;
            }
            std::ofstream("/proc/self/setgroups") << "deny";
            std::ofstream("/proc/self/uid_map") << "0 " << uid << " 1";
            std::ofstream("/proc/self/gid_map") << "0 " << gid << " 1";
        } else if (::unshare(CLONE_NEWNS) != 0) {
            mWhy = std::string("no mount namespace: ") + std::strerror(errno);
            return false;
        }
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            mWhy = std::string("cannot make the mounts private: ") + std::strerror(errno);
            return false;
        }
        return true;
    }

    std::filesystem::path mFolder;
    bool mMounted = false;
    std::string mWhy;
};
