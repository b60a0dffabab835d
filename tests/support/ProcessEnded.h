#pragma once

#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <string>

namespace orvane::test {

// Whether the process is gone, or has ended and waits only to be reaped: the system has let go of
// its files and locks. Read with the system's own calls: the read fails for a process that ends
// meanwhile, which a stream would answer with an exception from its buffer, whatever its
// exceptions mask says.
inline bool processEnded(pid_t pid) {
    const int fd = ::open(("/proc/" + std::to_string(pid) + "/stat").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return true;
    }
    char buffer[4096];
    const auto count = ::read(fd, buffer, sizeof buffer);
    ::close(fd);
    // "pid (name) state ...": the name may hold anything but ends at the last ")".
    const std::string stat(buffer, count > 0 ? std::size_t(count) : 0);
    const auto close = stat.rfind(')');
    return close == std::string::npos || close + 2 >= stat.size() || stat[close + 2] == 'Z';
}

}  // namespace orvane::test
