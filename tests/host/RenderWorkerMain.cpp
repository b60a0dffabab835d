// The render worker of the tests: the application's own worker loop, which can be told to crash,
// hang, spend processor time or allocate memory when it reaches a page, or to take its time over
// it, to note its limits or each page it is given, or to run where it may not take on limits;
// to spend processor time before it says it is ready, or to drop its own processor time bound at
// a page; and a parent that starts such workers and waits on them for good.
//   orvane_test_render_worker --render-pdf-pages [--dies-at=N] [--hangs-at=N] [--slow-at=N]
//       [--spins-at=N] [--busy-at=N --busy-ms=M] [--allocates-at=N --allocate=under|over]
//       [--notes-limits-at=N --notes-to=FILE] [--notes-pages-to=FILE] [--refuses-limits]
//       [--spins-before-ready] [--busy-before-ready --busy-ms=M] [--drops-processor-bound-at=N]
//       [limit arguments]
//   orvane_test_render_worker --starts-hanging-workers=PDF
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "host/PdfRenderWorkers.h"

namespace {

using orvane::PdfRenderWorkers;

double processorSeconds() {
    timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// The data the process holds as its RLIMIT_DATA counts it.
std::uint64_t dataBytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("VmData:")) {
            return std::strtoull(line.c_str() + 7, nullptr, 10) * 1024;
        }
    }
    std::abort();
}

// Allocates and touches `bytes`, then gives them back; an allocation the limit refuses ends the
// process as the PDF library's does.
void allocate(std::uint64_t bytes) {
    auto* block = new char[bytes];
    std::memset(block, 1, bytes);
    volatile char last = block[bytes - 1];
    (void)last;
    delete[] block;
}

// Runs on as a sandbox would that refuses to change the process's resource limits.
void refuseLimits() {
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_prlimit64, 2, 0),
#ifdef __NR_setrlimit
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_setrlimit, 1, 0),
#else
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_prlimit64, 1, 0),
#endif
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EPERM),
    };
    sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
        ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0) {
        std::abort();
    }
}

// Renders the PDF's two pages in two workers that hang on their first page: blocks for good.
int startHangingWorkers(const char* self, const std::string& pdf) {
    orvane::PdfPageJob job;
    job.pdfPath = pdf;
    job.folder = pdf.substr(0, pdf.rfind('/'));
    PdfRenderWorkers::Options options;
    options.program = self;
    options.arguments = {PdfRenderWorkers::serveArgument, "--hangs-at=1", "--hangs-at=2"};
    options.processes = 2;
    PdfRenderWorkers::render(options, job, {1, 2});
    return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
    std::map<std::string, std::vector<std::string>> at;
    std::vector<std::string_view> limitArguments;
    for (int i = 2; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument.starts_with("--starts-hanging-workers=")) {
            continue;
        }
        const auto equals = argument.find('=');
        const std::string name(argument.substr(0, equals));
        if (PdfRenderWorkers::readLimits({argument})) {
            limitArguments.push_back(argument);
        } else {
            at[name].emplace_back(argument.substr(equals + 1));
        }
    }
    if (argc >= 2 && std::string_view(argv[1]).starts_with("--starts-hanging-workers=")) {
        return startHangingWorkers(argv[0], std::string(argv[1]).substr(25));
    }
    const auto limits = PdfRenderWorkers::readLimits(limitArguments);
    if (argc < 2 || std::string_view(argv[1]) != PdfRenderWorkers::serveArgument || !limits) {
        return 2;
    }
    if (at.count("--refuses-limits") != 0) {
        refuseLimits();
    }
    const auto value = [&](const char* option) {
        const auto found = at.find(option);
        return found == at.end() ? std::string() : found->second.back();
    };
    const auto is = [&](const char* option, int page) {
        const auto found = at.find(option);
        if (found == at.end()) {
            return false;
        }
        for (const auto& number : found->second) {
            if (std::atoi(number.c_str()) == page) {
                return true;
            }
        }
        return false;
    };
    const auto busyFor = [&]() {
        const double until = processorSeconds() + std::atoi(value("--busy-ms").c_str()) / 1e3;
        while (processorSeconds() < until) {
        }
    };
    if (at.count("--spins-before-ready") != 0) {
        for (;;) {
            processorSeconds();
        }
    }
    if (at.count("--busy-before-ready") != 0) {
        busyFor();
    }
    return PdfRenderWorkers::serve(*limits, [&](int page) {
        if (is("--drops-processor-bound-at", page)) {
            rlimit cpu{};
            ::getrlimit(RLIMIT_CPU, &cpu);
            cpu.rlim_cur = cpu.rlim_max;
            ::setrlimit(RLIMIT_CPU, &cpu);
        }
        if (const auto notes = value("--notes-pages-to"); !notes.empty()) {
            std::ofstream(notes, std::ios::app) << page << " " << limits->pixels << "\n";
        }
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
        if (is("--spins-at", page)) {
            for (;;) {
                processorSeconds();
            }
        }
        if (is("--busy-at", page)) {
            busyFor();
        }
        if (is("--allocates-at", page)) {
            // Short of the worker's own limit by what its next page needs (a sanitizer's runtime
            // may take its room meanwhile), or 16 MiB past the limit.
            rlimit data{};
            ::getrlimit(RLIMIT_DATA, &data);
            const std::uint64_t free = data.rlim_cur - dataBytes();
            allocate(value("--allocate") == "under"
                         ? free - PdfRenderWorkers::sanitizerMemory - (32 << 20)
                         : free + (16 << 20));
        }
        if (is("--notes-limits-at", page)) {
            rlimit data{};
            ::getrlimit(RLIMIT_DATA, &data);
            std::ofstream(value("--notes-to"), std::ios::app)
                << data.rlim_cur - dataBytes() - PdfRenderWorkers::sanitizerMemory << " "
                << limits->pixels << " " << limits->processorTimePerPage.count() << " "
                << (limits->parent == ::getppid() ? "parent" : "other") << "\n";
        }
    });
}
