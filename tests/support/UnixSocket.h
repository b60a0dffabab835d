#pragma once

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

namespace orvane::test {

// A Unix socket bound at the path, listening when asked; the caller closes it. Closed unlistened,
// it leaves what a killed server leaves: the socket file, with nothing listening on it.
inline int bindUnixSocket(const std::string& path, bool listening) {
    const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    path.copy(address.sun_path, sizeof(address.sun_path) - 1);
    if (socket < 0 || ::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        (listening && ::listen(socket, 1) != 0)) {
        ADD_FAILURE() << "no socket at " << path;
    }
    return socket;
}

}  // namespace orvane::test
