#include "platform/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace orvane::platform {

namespace {

// Whether the two descriptors are of the same file.
bool sameFile(int first, int second) {
    struct stat one {};
    struct stat other {};
    return ::fstat(first, &one) == 0 && ::fstat(second, &other) == 0 &&
           one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

}  // namespace

LockState lockFile(const std::filesystem::path& path, int& fd, const std::vector<int>& held) {
    return lockFileAt(AT_FDCWD, path, fd, held);
}

LockState lockFileAt(int folder, const std::filesystem::path& name, int& fd,
                     const std::vector<int>& held) {
    fd = ::openat(folder, name.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        return LockState::unavailable;
    }
    if (const auto same =
            std::find_if(held.begin(), held.end(), [fd](int other) { return sameFile(fd, other); });
        same != held.end()) {
        // One lock, held by the same open file: a second descriptor of it keeps it as long.
        ::close(fd);
        fd = ::fcntl(*same, F_DUPFD_CLOEXEC, 0);
        return LockState::held;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        fd = -1;
        errno = error;
        return error == EWOULDBLOCK ? LockState::heldElsewhere : LockState::unavailable;
    }
    return LockState::held;
}

}  // namespace orvane::platform
