#include <pthread.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "support/standin/StandIn.h"

// Serves the stand-in content service until interrupted:
//   orvane-standin [--host 127.0.0.1] [--port N]
// Prints the service address (what ORVANE_SERVICE_URL takes) as its first line.
int main(int argc, char* argv[]) {
    orvane::test::StandIn::Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if ((argument == "--port" || argument == "--host") && i + 1 < argc) {
            const std::string value = argv[++i];
            if (argument == "--port") {
                options.port = std::atoi(value.c_str());
            } else {
                options.host = value;
            }
        } else {
            std::fprintf(stderr, "usage: %s [--host ADDRESS] [--port N]\n", argv[0]);
            return 2;
        }
    }

    // Blocked before the server's threads start, so that only sigwait below sees them.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    orvane::test::StandIn standIn(options);
    if (!standIn.isRunning()) {
        std::fprintf(stderr, "orvane-standin: cannot listen on %s port %d\n", options.host.c_str(),
                     options.port);
        return 1;
    }
    std::printf("%s\n", standIn.origin().c_str());
    std::printf("library page: %s/library\n", standIn.origin().c_str());
    std::fflush(stdout);

    int received = 0;
    sigwait(&signals, &received);
    standIn.stop();
    return 0;
}
