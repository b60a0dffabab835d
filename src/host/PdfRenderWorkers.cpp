#include "host/PdfRenderWorkers.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <deque>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <sstream>
#include <string_view>
#include <thread>
#include <utility>

#include "host/PdfPageFiles.h"
#include "platform/Log.h"
#include "platform/WholeNumber.h"

extern char** environ;

namespace orvane {

namespace {

using Clock = std::chrono::steady_clock;

// Pages a worker is given ahead of its answers.
constexpr std::size_t kPagesAhead = 2;
// A job line holds two paths, a prefix and a number; a page line or an answer a number and a
// word. Anything longer is not ours.
constexpr std::size_t kMaxJobLine = 64 * 1024;
constexpr std::size_t kMaxPageLine = 64;
// A worker whose input has ended exits at once; one that has not after this is ended.
constexpr std::chrono::milliseconds kExitTimeLimit = std::chrono::seconds(5);

// A worker says it is ready once it has taken on its limits and read the job: a program that ends
// before that is no worker (a broken or mismatched program, or one refused its limits), not one
// that a page ended.
constexpr std::string_view kReady = "ready";
constexpr std::string_view kWritten = " ok";
constexpr std::string_view kFailed = " failed";
constexpr std::string_view kTooLarge = " too large";

constexpr std::string_view kMemoryArgument = "--memory-limit=";
constexpr std::string_view kPixelsArgument = "--page-pixels=";
constexpr std::string_view kProcessorTimeArgument = "--page-processor-seconds=";
constexpr std::string_view kParentArgument = "--parent=";

// Lowers a limit of this process to `value`, or to its hard limit when that is lower already.
bool lowerLimit(int resource, rlim_t value) {
    rlimit limit{};
    if (::getrlimit(resource, &limit) != 0) {
        return false;
    }
    limit.rlim_cur = limit.rlim_max == RLIM_INFINITY ? value : std::min(value, limit.rlim_max);
    limit.rlim_max = limit.rlim_cur;
    return ::setrlimit(resource, &limit) == 0;
}

// The data the process holds as RLIMIT_DATA counts it; none when the system does not say.
std::optional<std::uint64_t> dataHeld() {
    std::ifstream status("/proc/self/status");
    constexpr std::string_view field = "VmData:";
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with(field)) {
            std::istringstream value(line.substr(field.size()));
            std::uint64_t kibibytes = 0;
            if (value >> kibibytes) {
                return kibibytes * 1024;
            }
        }
    }
    return std::nullopt;
}

// Takes on the limits that hold for the worker's whole life; false when it must not run.
bool takeOnLimits(const PdfRenderWorkers::Limits& limits) {
    // Set before the parent is checked: a parent gone after the check still ends the worker.
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 ||
        (limits.parent != 0 && ::getppid() != limits.parent)) {
        return false;
    }
    // The limit counts from what the process holds now: the libraries it loaded and, in a
    // sanitizer build, terabytes of shadow memory the limit would otherwise refuse at once.
    const std::uint64_t held = dataHeld().value_or(0) + PdfRenderWorkers::sanitizerMemory;
    const std::uint64_t data = held + std::min(limits.memory, ~std::uint64_t(0) - held);
    // A worker ended by its limits leaves no core file of its gigabyte behind.
    return lowerLimit(RLIMIT_CORE, 0) &&
           lowerLimit(RLIMIT_DATA, static_cast<rlim_t>(std::min<std::uint64_t>(
                                       data, std::numeric_limits<rlim_t>::max())));
}

// Lets the process spend `perPage` more of processor time from now, counted in whole seconds
// as the system counts it; past it the system sends SIGXCPU, which ends the process. The hard
// limit stays, so that the next page can be given its time.
bool limitProcessorTimeFromNow(std::chrono::seconds perPage) {
    rusage usage{};
    rlimit limit{};
    if (::getrusage(RUSAGE_SELF, &usage) != 0 || ::getrlimit(RLIMIT_CPU, &limit) != 0) {
        return false;
    }
    // Rounded up, so the page has at least its time.
    const auto used = static_cast<rlim_t>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + 1);
    const auto until = used + static_cast<rlim_t>(std::max<std::int64_t>(perPage.count(), 1));
    limit.rlim_cur = limit.rlim_max == RLIM_INFINITY ? until : std::min(until, limit.rlim_max);
    return ::setrlimit(RLIMIT_CPU, &limit) == 0;
}

// Splits what arrives on a stream into lines of a bounded length.
class LineBuffer {
public:
    explicit LineBuffer(std::size_t maxLine) : m_maxLine(maxLine) {}

    void append(const char* data, std::size_t size) { m_data.append(data, size); }

    // The next whole line without its line feed; none while it is incomplete or too long.
    std::optional<std::string> take() {
        const auto end = m_data.find('\n');
        if (end == std::string::npos || end > m_maxLine) {
            return std::nullopt;
        }
        std::string line = m_data.substr(0, end);
        m_data.erase(0, end + 1);
        return line;
    }

    // True once a line longer than any line may be has arrived, or begun to.
    bool overlong() const { return std::min(m_data.find('\n'), m_data.size()) > m_maxLine; }

    void setMaxLine(std::size_t maxLine) { m_maxLine = maxLine; }

private:
    std::string m_data;
    std::size_t m_maxLine;
};

bool writeAll(int fd, std::string_view text, int flags) {
    while (!text.empty()) {
        const auto sent = flags ? ::send(fd, text.data(), text.size(), flags)
                                : ::write(fd, text.data(), text.size());
        if (sent < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        text.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

// The processor time the process has spent, its system time included; none once it has ended.
std::optional<std::chrono::nanoseconds> processorTime(pid_t pid) {
    clockid_t clock{};
    timespec spent{};
    if (::clock_getcpuclockid(pid, &clock) != 0 || ::clock_gettime(clock, &spent) != 0) {
        return std::nullopt;
    }
    return std::chrono::seconds(spent.tv_sec) + std::chrono::nanoseconds(spent.tv_nsec);
}

struct Worker {
    pid_t pid = -1;
    int socket = -1;
    // Whether it said it is ready, and whether it has answered a page since.
    bool ready = false;
    bool answered = false;
    // Pages given and not yet answered, in the order given; the worker renders the first.
    std::deque<int> given;
    LineBuffer answers{kMaxPageLine};
    bool inputClosed = false;
    // When the worker was last heard from, was given work while it had none, or was last seen
    // working; and the processor time it had spent then.
    Clock::time_point since;
    std::chrono::nanoseconds spent{};
    // The processor time it had spent when it started, said it is ready or last answered.
    std::chrono::nanoseconds heardAt{};

    void restartClock(Clock::time_point now) {
        since = now;
        spent = processorTime(pid).value_or(spent);
    }

    void heard(Clock::time_point now) {
        restartClock(now);
        heardAt = spent;
    }
};

// The processor time a worker may spend from when it was last heard from. A worker sets its own
// bound for the document and for each page (rounded up to a whole second), so the system ends a
// worker of ours first; a program that sets none (one not yet ready, or one that is no worker)
// is held to the same bound by the parent. Between saying it is ready and its first answer, a
// worker opens the document and renders a page, each under a bound of its own.
std::chrono::nanoseconds processorAllowance(const Worker& worker,
                                            const PdfRenderWorkers::Options& options) {
    constexpr std::chrono::seconds rounding{1};
    const int stages = worker.ready && !worker.answered ? 2 : 1;
    return stages * (options.processorTimePerPage + rounding) + rounding;
}

// The processor time left to a worker not yet told there are no more pages; none for one that
// was.
std::optional<std::chrono::nanoseconds> processorTimeLeft(
    const Worker& worker, const PdfRenderWorkers::Options& options) {
    if (worker.inputClosed) {
        return std::nullopt;
    }
    const auto spent = processorTime(worker.pid).value_or(worker.heardAt) - worker.heardAt;
    return processorAllowance(worker, options) - spent;
}

// When the worker runs out of time: a worker on a page must spend processor time on it (its
// processor time limit bounds a busy one), and a worker told there are no more pages must end
// soon. An idle worker waits without limit.
std::optional<Clock::time_point> deadline(const Worker& worker,
                                          const PdfRenderWorkers::Options& options) {
    if (worker.inputClosed) {
        return worker.since + kExitTimeLimit;
    }
    if (!worker.given.empty()) {
        return worker.since + options.pageTimeLimit;
    }
    return std::nullopt;
}

// Whether a worker past its deadline has spent processor time since the deadline's clock started:
// then it is rendering, however slowly the machine's load lets it, and its clock starts again.
// One that spent none waits for something that will not come.
bool stillWorking(Worker& worker, Clock::time_point now) {
    if (worker.inputClosed || worker.given.empty()) {
        return false;
    }
    const auto spent = processorTime(worker.pid);
    if (!spent || *spent <= worker.spent) {
        return false;
    }
    worker.since = now;
    worker.spent = *spent;
    return true;
}

std::optional<Worker> startWorker(const PdfRenderWorkers::Options& options,
                                  const std::vector<std::string>& limitArguments) {
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
        return std::nullopt;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
    // What the worker prints is not the application's to show: the PDF library's complaints, or
    // the C++ runtime's line as a worker past its memory limit aborts.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(options.program.c_str()));
    for (const auto& argument : options.arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    for (const auto& argument : limitArguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    Worker worker;
    const int spawned = ::posix_spawn(&worker.pid, options.program.c_str(), &actions, nullptr,
                                      argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(ends[1]);
    if (spawned != 0) {
        ::close(ends[0]);
        return std::nullopt;
    }
    worker.socket = ends[0];
    worker.heard(Clock::now());
    return worker;
}

// Ends the worker after its socket reported the end or it was killed, and answers how it ended.
int finish(Worker& worker) {
    ::close(worker.socket);
    worker.socket = -1;
    int status = 0;
    while (::waitpid(worker.pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

using Result = PdfPageFiles::Result;

// "<page> ok", "<page> failed" or "<page> too large": the page, and what became of it.
std::optional<std::pair<int, Result>> answer(std::string_view line) {
    const auto blank = line.find(' ');
    const auto page = platform::wholeNumber<int>(line.substr(0, blank));
    const auto word = line.substr(std::min(blank, line.size()));
    if (!page) {
        return std::nullopt;
    }
    if (word == kWritten) {
        return std::pair(*page, Result::written);
    }
    if (word == kFailed) {
        return std::pair(*page, Result::failed);
    }
    if (word == kTooLarge) {
        return std::pair(*page, Result::tooManyPixels);
    }
    return std::nullopt;
}

// What the workers of a job have answered.
struct Answers {
    std::vector<int> written;
    // Pages with more pixels than their worker's share, to be tried again.
    std::vector<int> tooLarge;
    // Pages that ended their worker by a crash, to be tried again. A worker short of memory ends
    // so: the PDF library ends the process when the system refuses an allocation.
    std::vector<int> crashed;
    // Pages not started, every worker having ended before.
    std::vector<int> notStarted;
};

enum class Heard { open, ended, broke };

// Reads what the worker has sent: whether it is still open, has ended, or broke the protocol. A
// page it did not write is logged as left out, unless it was too large for the worker's share of
// the pixels and `tooLargeTriedAlone`: then it is answered among the too large pages.
Heard receive(Worker& worker, Answers& answers, const PdfRenderWorkers::Limits& limits,
              bool tooLargeTriedAlone) {
    char buffer[512];
    const auto count = ::recv(worker.socket, buffer, sizeof buffer, MSG_DONTWAIT);
    if (count < 0) {
        return errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK ? Heard::open
                                                                         : Heard::ended;
    }
    if (count == 0) {
        return Heard::ended;
    }
    worker.answers.append(buffer, static_cast<std::size_t>(count));
    while (const auto line = worker.answers.take()) {
        if (!worker.ready) {
            if (*line != kReady) {
                return Heard::broke;
            }
            worker.ready = true;
            worker.heard(Clock::now());
            continue;
        }
        // Only an answer about the page the worker is on counts.
        const auto parsed = answer(*line);
        if (!parsed || worker.given.empty() || parsed->first != worker.given.front()) {
            return Heard::broke;
        }
        worker.given.pop_front();
        worker.answered = true;
        worker.heard(Clock::now());
        if (parsed->second == Result::written) {
            answers.written.push_back(parsed->first);
        } else if (parsed->second == Result::tooManyPixels && tooLargeTriedAlone) {
            answers.tooLarge.push_back(parsed->first);
        } else {
            ORVANE_LOG_ERROR(PdfPageFiles::leftOutLine(
                parsed->first, PdfPageFiles::whyNotWritten(parsed->second, limits.pixels)));
        }
    }
    return worker.answers.overlong() ? Heard::broke : Heard::open;
}

// Each worker starts on a share of pages next to each other: neighbouring pages mostly draw with
// the same fonts and images, which a worker's PDF library then reads once instead of every worker
// reading all of them. A worker whose share has run out takes the latter half of the largest
// share left, so the workers still finish together.
class PageShares {
public:
    PageShares(const std::vector<int>& pages, std::size_t workers) : m_shares(workers) {
        for (std::size_t i = 0; i < workers; ++i) {
            const auto begin = pages.size() * i / workers;
            const auto end = pages.size() * (i + 1) / workers;
            m_shares[i].assign(pages.begin() + static_cast<std::ptrdiff_t>(begin),
                               pages.begin() + static_cast<std::ptrdiff_t>(end));
        }
    }

    bool empty() const {
        return std::all_of(m_shares.begin(), m_shares.end(),
                           [](const std::deque<int>& share) { return share.empty(); });
    }

    // The next page for worker `worker`; none when no share has a page left.
    std::optional<int> take(std::size_t worker) {
        auto& own = m_shares[worker];
        if (own.empty()) {
            auto& largest =
                *std::max_element(m_shares.begin(), m_shares.end(),
                                  [](const std::deque<int>& a, const std::deque<int>& b) {
                                      return a.size() < b.size();
                                  });
            if (largest.empty()) {
                return std::nullopt;
            }
            const auto half = static_cast<std::ptrdiff_t>((largest.size() + 1) / 2);
            own.assign(largest.end() - half, largest.end());
            largest.erase(largest.end() - half, largest.end());
        }
        const int page = own.front();
        own.pop_front();
        return page;
    }

    // Pages given to a worker and not rendered, back at the front of its share for it or, once it
    // has ended, for the others to take.
    void giveBack(std::size_t worker, const std::deque<int>& pages) {
        auto& own = m_shares[worker];
        own.insert(own.begin(), pages.begin(), pages.end());
        std::sort(own.begin(), own.end());
    }

    // The pages no worker took, in ascending order.
    std::vector<int> left() const {
        std::vector<int> pages;
        for (const auto& share : m_shares) {
            pages.insert(pages.end(), share.begin(), share.end());
        }
        std::sort(pages.begin(), pages.end());
        return pages;
    }

private:
    std::vector<std::deque<int>> m_shares;
};

// How a worker ended, for the log: ended here for `endedFor`, or by itself with `status`.
std::string howEnded(std::optional<std::string_view> endedFor, int status) {
    if (endedFor) {
        return "was ended: " + std::string(*endedFor);
    }
    if (WIFSIGNALED(status)) {
        return "ended by signal " + std::to_string(WTERMSIG(status));
    }
    return "exited with status " + std::to_string(WEXITSTATUS(status));
}

// Renders `pages` in up to `processes` workers with these limits. A page not written is logged as
// left out, unless `triedAgainAlone` and it was too large for the workers' share or crashed its
// worker: then it is answered among the too large or the crashed pages. None when not one worker
// became ready.
std::optional<Answers> renderWith(const PdfRenderWorkers::Options& options,
                                  const std::string& jobLine,
                                  const PdfRenderWorkers::Limits& limits, std::size_t processes,
                                  const std::vector<int>& pages, bool triedAgainAlone) {
    Answers answers;
    std::vector<Worker> workers;
    const auto arguments = PdfRenderWorkers::limitArguments(limits);
    for (std::size_t i = 0; i < processes; ++i) {
        if (auto worker = startWorker(options, arguments)) {
            workers.push_back(std::move(*worker));
        }
    }
    for (auto& worker : workers) {
        if (!writeAll(worker.socket, jobLine, MSG_NOSIGNAL)) {
            ::kill(worker.pid, SIGKILL);
        }
    }
    PageShares waiting(pages, std::max<std::size_t>(workers.size(), 1));
    bool anyReady = false;

    const auto open = [](const Worker& worker) { return worker.socket >= 0; };
    while (std::any_of(workers.begin(), workers.end(), open)) {
        const auto now = Clock::now();
        // Hand out pages; once every page is answered, tell the workers there are no more.
        for (std::size_t i = 0; i < workers.size(); ++i) {
            Worker& worker = workers[i];
            while (open(worker) && !worker.inputClosed && worker.given.size() < kPagesAhead) {
                const auto page = waiting.take(i);
                if (!page) {
                    break;
                }
                if (worker.given.empty()) {
                    worker.restartClock(now);
                }
                worker.given.push_back(*page);
                // A worker that cannot take it has ended; its end is read below.
                writeAll(worker.socket, std::to_string(*page) + "\n", MSG_NOSIGNAL);
            }
        }
        const bool allAnswered = waiting.empty() && std::all_of(workers.begin(), workers.end(),
                                                                [](const Worker& worker) {
                                                                    return worker.given.empty();
                                                                });
        for (auto& worker : workers) {
            if (allAnswered && open(worker) && !worker.inputClosed) {
                ::shutdown(worker.socket, SHUT_WR);
                worker.inputClosed = true;
                worker.since = now;
            }
        }

        // Wait for answers, ends, or the first worker to run out of time.
        std::vector<pollfd> polled;
        std::vector<std::size_t> polledWorkers;
        auto wake = Clock::time_point::max();
        for (std::size_t i = 0; i < workers.size(); ++i) {
            const Worker& worker = workers[i];
            if (!open(worker)) {
                continue;
            }
            polled.push_back({worker.socket, POLLIN, 0});
            polledWorkers.push_back(i);
            if (const auto until = deadline(worker, options)) {
                wake = std::min(wake, *until);
            }
            // Looked at again once one thread could have spent what is left (a worker renders
            // on one).
            if (const auto left = processorTimeLeft(worker, options)) {
                wake = std::min(wake, now + std::max(*left, std::chrono::nanoseconds(0)));
            }
        }
        const auto timeout = std::chrono::ceil<std::chrono::milliseconds>(wake - Clock::now());
        const int ready =
            ::poll(polled.data(), polled.size(),
                   static_cast<int>(std::clamp<std::int64_t>(timeout.count(), 0, 60000)));
        const bool pollFailed = ready < 0 && errno != EINTR;
        for (std::size_t i = 0; i < polled.size(); ++i) {
            Worker& worker = workers[polledWorkers[i]];
            auto heard = Heard::open;
            if (ready > 0 && polled[i].revents != 0) {
                heard = receive(worker, answers, limits, triedAgainAlone);
            }
            // Ended here, and why: it broke the protocol, ran out of time, or cannot be waited for.
            std::optional<std::string_view> endedFor;
            if (heard == Heard::broke) {
                endedFor = "it broke the protocol";
            }
            if (pollFailed) {
                endedFor = "it could not be waited for";
            }
            if (const auto until = deadline(worker, options);
                until && Clock::now() >= *until && !stillWorking(worker, Clock::now())) {
                endedFor = "no answer in time";
            }
            if (const auto left = processorTimeLeft(worker, options);
                left && *left < std::chrono::nanoseconds(0)) {
                endedFor = "past its processor time";
            }
            if (endedFor || heard == Heard::ended) {
                ::kill(worker.pid, SIGKILL);
                const int status = finish(worker);
                auto unanswered = std::exchange(worker.given, {});
                // The page it was on failed, unless it ended before it took on a page; the pages
                // it had not started go to the others.
                if (worker.ready && !unanswered.empty()) {
                    const int page = unanswered.front();
                    unanswered.pop_front();
                    const bool crashed =
                        !endedFor && WIFSIGNALED(status) && WTERMSIG(status) != SIGXCPU;
                    if (crashed && triedAgainAlone) {
                        answers.crashed.push_back(page);
                    } else {
                        // What the worker printed as it ended went nowhere: the log keeps this
                        // one line of it.
                        ORVANE_LOG_ERROR(PdfPageFiles::leftOutLine(
                            page, "its render worker " + howEnded(endedFor, status)));
                    }
                }
                waiting.giveBack(polledWorkers[i], unanswered);
            }
            anyReady = anyReady || worker.ready;
        }
    }
    if (!anyReady) {
        return std::nullopt;
    }
    answers.notStarted = waiting.left();
    return answers;
}

}  // namespace

int PdfRenderWorkers::defaultProcesses() {
    // Three, not one per core: each worker holds its own PDF library and a page's pixels, and a
    // fourth brings the export of a 1920-pixel deck to 100 MiB while gaining little time.
    return static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 3u));
}

std::optional<std::vector<int>> PdfRenderWorkers::render(const Options& options,
                                                         const PdfPageJob& job,
                                                         const std::vector<int>& pages) {
    std::string jobLine;
    try {
        jobLine = job.toJson().dump() + "\n";
    } catch (const nlohmann::json::exception&) {
        // Paths that are not UTF-8 text cannot be handed over.
        for (const int page : pages) {
            ORVANE_LOG_ERROR(PdfPageFiles::leftOutLine(
                page,
                "the job's paths are not UTF-8 text, which a render worker cannot be handed"));
        }
        return std::vector<int>{};
    }
    const auto limitsFor = [&options](std::uint64_t pixels) {
        Limits limits;
        limits.pixels = pixels;
        limits.memory = options.memoryBeyondPixels + 4 * pixels;
        limits.processorTimePerPage = options.processorTimePerPage;
        limits.parent = ::getpid();
        return limits;
    };
    const auto wanted = std::min<std::size_t>(
        static_cast<std::size_t>(std::max(options.processes, 1)), pages.size());
    if (wanted == 0) {
        return std::vector<int>{};
    }
    const auto shared = limitsFor(options.pixelBudget / wanted);
    // A job of one worker gives it the whole budget: its pages have had their try alone.
    const bool withShares = shared.pixels < options.pixelBudget;
    auto answers = renderWith(options, jobLine, shared, wanted, pages, withShares);
    if (!answers) {
        return std::nullopt;
    }
    // Once the workers have ended, the pages not started because every worker had ended go to a
    // worker of its own with the whole budget. When the workers had a share, so does a page too
    // large for its share of the pixels, so the job still holds no more at once, and a page that
    // crashed its worker, as one short of its share of memory does (a crash for another reason
    // looks alike from here and is tried once more as well). The crashed pages go last, as the
    // likeliest to end the worker again. A page that ends that worker costs only itself: the
    // pages after it go to a new worker of their own. Each page is tried alone at most once, so a
    // PDF made to loop or grow costs at most its pages' bounds.
    auto alone = answers->notStarted;
    if (withShares) {
        alone.insert(alone.end(), answers->tooLarge.begin(), answers->tooLarge.end());
        std::sort(alone.begin(), alone.end());
        std::sort(answers->crashed.begin(), answers->crashed.end());
        alone.insert(alone.end(), answers->crashed.begin(), answers->crashed.end());
    }
    // Pages no worker could be had for are said as well: the job is answered without them.
    std::vector<int> noWorker;
    while (!alone.empty()) {
        const auto whole =
            renderWith(options, jobLine, limitsFor(options.pixelBudget), 1, alone, false);
        if (!whole) {
            noWorker = std::move(alone);
            break;
        }
        answers->written.insert(answers->written.end(), whole->written.begin(),
                                whole->written.end());
        std::vector<int> after;
        std::copy_if(alone.begin(), alone.end(), std::back_inserter(after), [&](int page) {
            return std::binary_search(whole->notStarted.begin(), whole->notStarted.end(), page);
        });
        // A worker that started no page would start none the next time either.
        if (after.size() == alone.size()) {
            noWorker = std::move(after);
            break;
        }
        alone = std::move(after);
    }
    for (const int page : noWorker) {
        ORVANE_LOG_ERROR(
            PdfPageFiles::leftOutLine(page, "no render worker could be started for it"));
    }
    std::sort(answers->written.begin(), answers->written.end());
    return answers->written;
}

std::vector<std::string> PdfRenderWorkers::limitArguments(const Limits& limits) {
    return {
        std::string(kMemoryArgument) + std::to_string(limits.memory),
        std::string(kPixelsArgument) + std::to_string(limits.pixels),
        std::string(kProcessorTimeArgument) + std::to_string(limits.processorTimePerPage.count()),
        std::string(kParentArgument) + std::to_string(limits.parent)};
}

std::optional<PdfRenderWorkers::Limits> PdfRenderWorkers::readLimits(
    const std::vector<std::string_view>& arguments) {
    Limits limits;
    for (const auto argument : arguments) {
        const auto valueOf = [argument](std::string_view name) -> std::optional<std::uint64_t> {
            if (!argument.starts_with(name)) {
                return std::nullopt;
            }
            return platform::wholeNumber<std::uint64_t>(argument.substr(name.size()));
        };
        if (const auto memory = valueOf(kMemoryArgument)) {
            limits.memory = *memory;
        } else if (const auto pixels = valueOf(kPixelsArgument)) {
            limits.pixels = *pixels;
        } else if (const auto seconds = valueOf(kProcessorTimeArgument)) {
            limits.processorTimePerPage = std::chrono::seconds(*seconds);
        } else if (const auto parent = valueOf(kParentArgument);
                   parent && *parent <= std::uint64_t(std::numeric_limits<pid_t>::max())) {
            limits.parent = static_cast<pid_t>(*parent);
        } else {
            return std::nullopt;
        }
    }
    return limits;
}

int PdfRenderWorkers::serve(const Limits& limits, const std::function<void(int page)>& beforePage) {
    if (!takeOnLimits(limits)) {
        return 1;
    }
    // Answers go out where the standard output pointed at the start; whatever else the process
    // prints goes to the standard error, where it cannot be taken for an answer.
    const int answers = ::dup(STDOUT_FILENO);
    if (answers < 0 || ::dup2(STDERR_FILENO, STDOUT_FILENO) < 0) {
        return 1;
    }
    LineBuffer input(kMaxJobLine);
    const auto nextLine = [&]() -> std::optional<std::string> {
        for (;;) {
            if (auto line = input.take()) {
                return line;
            }
            if (input.overlong()) {
                return std::nullopt;
            }
            char buffer[4096];
            const auto count = ::read(STDIN_FILENO, buffer, sizeof buffer);
            if (count < 0 && errno == EINTR) {
                continue;
            }
            if (count <= 0) {
                return std::nullopt;
            }
            input.append(buffer, static_cast<std::size_t>(count));
        }
    };

    const auto jobLine = nextLine();
    const auto job = jobLine ? json::decode<PdfPageJob>(*jobLine) : std::nullopt;
    if (!job) {
        return 2;
    }
    input.setMaxLine(kMaxPageLine);
    // Opening the document is PDF work like a page's, bounded as the first page is.
    if (!limitProcessorTimeFromNow(limits.processorTimePerPage) ||
        !writeAll(answers, std::string(kReady) + "\n", 0)) {
        return 1;
    }
    PdfPageFiles files(*job, limits.pixels);
    while (const auto line = nextLine()) {
        const auto page = platform::wholeNumber<int>(*line);
        if (!page || !limitProcessorTimeFromNow(limits.processorTimePerPage)) {
            return 2;
        }
        if (beforePage) {
            beforePage(*page);
        }
        const auto result = files.write(*page);
        const auto word = result == Result::written  ? kWritten
                          : result == Result::failed ? kFailed
                                                     : kTooLarge;
        if (!writeAll(answers, std::to_string(*page) + std::string(word) + "\n", 0)) {
            return 1;
        }
    }
    return 0;
}

}  // namespace orvane
