/*
 * Spawns the command with its standard output redirected into a pipe, reads the pipe to end of
 * file, reaps the child and checks that the bytes decode as UTF-8 before returning them. The
 * command's exit status is not looked at, so a failing command that prints valid text still gives
 * its output.
 */
#include "client/ProcessRunner.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include <QStringDecoder>

extern char** environ;

namespace orvane {

std::optional<std::string> runProcess(const std::string& launchPath,
                                      const std::vector<std::string>& arguments) {
    int pipeEnds[2];
    // O_CLOEXEC means only the dup2 copy on the child's standard output survives the exec.
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) {
        return std::nullopt;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);

    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(launchPath.c_str()));
    for (const auto& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);

    pid_t child = 0;
    const int spawned =
        ::posix_spawn(&child, launchPath.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    if (spawned != 0) {
        ::close(pipeEnds[0]);
        return std::nullopt;
    }

    std::string output;
    char buffer[4096];
    for (;;) {
        const auto count = ::read(pipeEnds[0], buffer, sizeof buffer);
        if (count > 0) {
            output.append(buffer, static_cast<std::size_t>(count));
        } else if (count == 0 || errno != EINTR) {
            break;
        }
    }
    ::close(pipeEnds[0]);
    // Waited for, so that no finished command is left behind unreaped.
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }

    QStringDecoder decoder(QStringConverter::Utf8);
    const QString text =
        decoder(QByteArray::fromRawData(output.data(), static_cast<qsizetype>(output.size())));
    if (decoder.hasError()) {
        return std::nullopt;
    }
    return output;
}

}  // namespace orvane
