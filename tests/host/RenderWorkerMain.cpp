// The render worker of the tests: the application's own worker loop, which can be told to crash
// or hang when it reaches a page, or to take its time over it.
//   orvane_test_render_worker --render-pdf-pages [--dies-at=N] [--hangs-at=N] [--slow-at=N]
#include <chrono>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <thread>

#include "host/PdfRenderWorkers.h"

int main(int argc, char* argv[]) {
    std::map<std::string, int> at;
    for (int i = 2; i < argc; ++i) {
        const std::string_view argument = argv[i];
        const auto equals = argument.find('=');
        at[std::string(argument.substr(0, equals))] =
            std::atoi(std::string(argument.substr(equals + 1)).c_str());
    }
    if (argc < 2 || std::string_view(argv[1]) != orvane::PdfRenderWorkers::serveArgument) {
        return 2;
    }
    const auto is = [&](const char* option, int page) {
        const auto found = at.find(option);
        return found != at.end() && found->second == page;
    };
    return orvane::PdfRenderWorkers::serve([&](int page) {
        if (is("--dies-at", page)) {
            std::abort();
        }
        if (is("--hangs-at", page)) {
            for (;;) {
                std::this_thread::sleep_for(std::chrono::hours(1));
            }
        }
        if (is("--slow-at", page)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
    });
}
