#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numeric>
#include <regex>
#include <sstream>
#include <thread>

#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include "TestPdfs.h"
#include "host/PdfPageFiles.h"
#include "host/PdfPageRenderer.h"
#include "host/PdfRenderWorkers.h"
#include "support/LogCapture.h"
#include "support/ProcessEnded.h"

extern char** environ;

namespace orvane {
namespace {

namespace fs = std::filesystem;
using PageImages = AppleScriptBase::PageImages;
using Options = PdfRenderWorkers::Options;

Options worker(std::vector<std::string> extra = {}, int processes = 2) {
    Options options{ORVANE_TEST_RENDER_WORKER, {PdfRenderWorkers::serveArgument}, processes};
    options.arguments.insert(options.arguments.end(), extra.begin(), extra.end());
    return options;
}

// A peer speaking (or not) the worker protocol from a shell script.
Options script(const char* shell, const std::string& text) {
    return Options{shell, {"-c", text}, 1};
}

// What the file holds; what was read of it when it could not be read to its end, as /proc of a
// process that ends meanwhile. A stream would throw from its buffer then, whatever its
// exceptions mask says.
std::string bytes(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return {};
    }
    std::string text;
    char buffer[4096];
    for (;;) {
        const auto count = ::read(fd, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            break;
        }
        text.append(buffer, static_cast<std::size_t>(count));
    }
    ::close(fd);
    return text;
}

std::string pdfStream(const std::string& dictionary, const std::string& content) {
    return "<< " + dictionary + " /Length " + std::to_string(content.size()) + " >>\nstream\n" +
           content + "endstream";
}

// A form bomb: the content of a page that draws the form /F, the resources that name the first
// form object as /F, and the forms, numbered from `first`. Each form draws the next ten times,
// twelve deep: 10^12 drawings, which the PDF library goes on with, growing, until it is stopped.
struct FormBomb {
    std::string content;
    std::string resources;
    std::vector<std::string> forms;
};

FormBomb formBomb(int first) {
    const std::string fill = "0 0 1 rg 0 0 200 100 re f\n";
    FormBomb bomb;
    for (int i = 0; i < 10; ++i) {
        bomb.content += "/F Do\n";
    }
    bomb.resources = "/Resources << /XObject << /F " + std::to_string(first) + " 0 R >> >>";
    constexpr int depth = 12;
    const std::string form = "/Type /XObject /Subtype /Form /BBox [0 0 200 100]";
    for (int level = 0; level < depth; ++level) {
        const int next = first + level + 1;
        bomb.forms.push_back(level + 1 < depth ? pdfStream(form + " /Resources << /XObject << /F " +
                                                               std::to_string(next) + " 0 R >> >>",
                                                           bomb.content)
                                               : pdfStream(form, fill));
    }
    return bomb;
}

// Writes a three-page PDF whose middle page is a form bomb.
void writeNestedFormsPdf(const std::string& path) {
    const std::string fill = "0 0 1 rg 0 0 200 100 re f\n";
    const auto bomb = formBomb(8);
    const std::string page = "/Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] ";
    std::vector<std::string> objects{
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 >>",
        "<< " + page + "/Contents 6 0 R >>",
        "<< " + page + bomb.resources + " /Contents 7 0 R >>",
        "<< " + page + "/Contents 6 0 R >>",
        pdfStream("", fill),
        pdfStream("", bomb.content),
    };
    objects.insert(objects.end(), bomb.forms.begin(), bomb.forms.end());
    test::writePdfObjects(path, objects);
}

// In a deck of slides, a slide that is a form bomb.
constexpr int kFormBomb = -1;

// Writes a PDF of slides of 960 by 540 points: for each count, a slide of that many rectangles
// as test::writeRectanglesPdf writes it, or a form bomb.
void writeDeckPdf(const std::string& path, const std::vector<int>& slides) {
    std::vector<std::string> objects{"<< /Type /Catalog /Pages 2 0 R >>", ""};
    std::string kids;
    unsigned state = 1;
    const auto bomb = formBomb(3 + 2 * static_cast<int>(slides.size()));
    for (const int slide : slides) {
        kids += std::to_string(objects.size() + 1) + " 0 R ";
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 960 540] " +
                          (slide == kFormBomb ? bomb.resources + " " : std::string()) +
                          "/Contents " + std::to_string(objects.size() + 2) + " 0 R >>");
        objects.push_back(pdfStream(
            "", slide == kFormBomb ? bomb.content : test::rectanglesContent(slide, state)));
    }
    objects[1] =
        "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(slides.size()) + " >>";
    objects.insert(objects.end(), bomb.forms.begin(), bomb.forms.end());
    test::writePdfObjects(path, objects);
}

// Writes a one-page PDF of 960 by 540 points holding a scatter chart of `points` markers, each a
// circle of four curves, filled and outlined, as a spreadsheet exports a chart.
void writeScatterPdf(const std::string& path, int points) {
    std::string content = "0.75 w 0.2 0.3 0.6 RG 0.3 0.5 0.9 rg\n";
    unsigned state = 1;
    const auto next = [&state](double span) {
        state = state * 1103515245u + 12345u;
        return double(state >> 8 & 0xffffff) / double(1 << 24) * span;
    };
    const auto xy = [](double x, double y) {
        char text[32];
        std::snprintf(text, sizeof text, "%.2f %.2f ", x, y);
        return std::string(text);
    };
    constexpr double r = 2.5;
    constexpr double k = r * 0.5523;
    for (int i = 0; i < points; ++i) {
        const double x = 60 + next(840);
        const double y = 60 + next(420);
        content += xy(x + r, y) + "m " + xy(x + r, y + k) + xy(x + k, y + r) + xy(x, y + r) + "c " +
                   xy(x - k, y + r) + xy(x - r, y + k) + xy(x - r, y) + "c " + xy(x - r, y - k) +
                   xy(x - k, y - r) + xy(x, y - r) + "c " + xy(x + k, y - r) + xy(x + r, y - k) +
                   xy(x + r, y) + "c b\n";
    }
    test::writePdfObjects(path, {
                                    "<< /Type /Catalog /Pages 2 0 R >>",
                                    "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                    "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 960 540] "
                                    "/Contents 4 0 R >>",
                                    "<< /Length " + std::to_string(content.size()) +
                                        " >>\nstream\n" + content + "endstream",
                                });
}

// A size of this process from /proc/self/status ("VmHWM:", "VmData:"), in bytes.
std::uint64_t memoryField(const std::string& field) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with(field)) {
            return std::stoull(line.substr(field.size())) * 1024;
        }
    }
    return 0;
}

// Peak memory of this process since the last resetPeakMemory().
std::uint64_t peakMemory() {
    return memoryField("VmHWM:");
}

bool resetPeakMemory() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    return clear.good();
}

// The processes whose parent is `parent`, from /proc. Processes come and go while it is read:
// read without throwing, so that a watcher never ends the test by an exception.
std::vector<pid_t> childrenOf(pid_t parent) {
    std::vector<pid_t> children;
    std::error_code error;
    for (fs::directory_iterator it("/proc", error), end; !error && it != end; it.increment(error)) {
        const auto name = it->path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        std::istringstream stat(bytes(it->path().string() + "/stat"));
        std::string text = stat.str();
        const auto close = text.rfind(')');
        if (close == std::string::npos) {
            continue;
        }
        std::istringstream rest(text.substr(close + 1));
        char state = 0;
        pid_t ppid = 0;
        rest >> state >> ppid;
        if (ppid == parent) {
            children.push_back(std::stoi(name));
        }
    }
    return children;
}

// Polls `done` every few milliseconds until it holds or the guard has passed.
template <class Done>
bool pollUntil(Done&& done, std::chrono::seconds guard = std::chrono::seconds(30)) {
    const auto until = std::chrono::steady_clock::now() + guard;
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) {
            return false;
        }
        QThread::msleep(20);
    }
    return true;
}

// The processor time the process has spent; none once it is gone.
std::optional<std::chrono::nanoseconds> processorTimeOf(pid_t pid) {
    clockid_t clock{};
    timespec spent{};
    if (::clock_getcpuclockid(pid, &clock) != 0 || ::clock_gettime(clock, &spent) != 0) {
        return std::nullopt;
    }
    return std::chrono::seconds(spent.tv_sec) + std::chrono::nanoseconds(spent.tv_nsec);
}

struct Watched {
    std::optional<std::vector<int>> written;
    // A worker spent the processor time it must not reach, and the test ended it.
    bool ranAway = false;
};

// Renders on another thread while watching the workers: one that reaches `runaway` of processor
// time was not held to its bound, and is ended here so that the render returns.
Watched renderWatched(const Options& options, const PdfPageJob& job, const std::vector<int>& pages,
                      std::chrono::seconds runaway) {
    Watched watched;
    std::atomic<bool> done = false;
    // Joined on every way out, a throw included: a thread left joinable ends the test program.
    std::jthread thread([&] {
        watched.written = PdfRenderWorkers::render(options, job, pages);
        done = true;
    });
    const auto endRunaways = [&](bool all) {
        for (const pid_t pid : childrenOf(::getpid())) {
            if (all || processorTimeOf(pid).value_or(std::chrono::nanoseconds(0)) >= runaway) {
                watched.ranAway = true;
                ::kill(pid, SIGKILL);
            }
        }
    };
    if (!pollUntil(
            [&] {
                endRunaways(false);
                return done.load();
            },
            std::chrono::minutes(10))) {
        endRunaways(true);
    }
    thread.join();
    return watched;
}

// Sends this process's standard error to a file while it lives, and with it that of every process
// it starts meanwhile that inherits it.
class StandardErrorToFile {
public:
    explicit StandardErrorToFile(const std::string& path)
        : m_saved(::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0)) {
        const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        m_redirected = m_saved >= 0 && file >= 0 && ::dup2(file, STDERR_FILENO) >= 0;
        if (file >= 0) {
            ::close(file);
        }
    }
    ~StandardErrorToFile() {
        if (m_saved >= 0) {
            ::dup2(m_saved, STDERR_FILENO);
            ::close(m_saved);
        }
    }
    StandardErrorToFile(const StandardErrorToFile&) = delete;
    StandardErrorToFile& operator=(const StandardErrorToFile&) = delete;

    bool redirected() const { return m_redirected; }

private:
    int m_saved;
    bool m_redirected = false;
};

// No worker process of ours is left running or unreaped.
bool noChildLeft() {
    siginfo_t info{};
    return ::waitid(P_ALL, 0, &info, WEXITED | WNOHANG | WNOWAIT) == -1 && errno == ECHILD;
}

class PdfRenderWorkersTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_root = m_dir.path().toStdString();
        m_job.pdfPath = m_root + "/deck.pdf";
        m_job.folder = folder("out");
        m_job.scale = 1.5;
        test::writePdf(m_job.pdfPath, {
                                          {QSize(200, 100), Qt::red},
                                          {QSize(300, 150), Qt::green},
                                          {QSize(120, 240), Qt::blue},
                                          {QSize(100, 80), QColor(255, 255, 0), true},
                                          {QSize(200, 100), Qt::black},
                                      });
    }

    void TearDown() override {
        PdfPageRenderer::setWorkers(std::nullopt);
        EXPECT_TRUE(noChildLeft());
    }

    std::string folder(const std::string& name) {
        const std::string path = m_root + "/" + name;
        fs::create_directories(path);
        return path;
    }

    std::vector<int> filesWritten() const {
        std::vector<int> pages;
        for (int page = 1; page <= 9; ++page) {
            if (fs::is_regular_file(m_job.pagePath(page))) {
                pages.push_back(page);
            }
        }
        return pages;
    }

    QTemporaryDir m_dir;
    std::string m_root;
    PdfPageJob m_job;
};

TEST_F(PdfRenderWorkersTest, WorkersWriteTheSameFilesAsRenderingInThisProcess) {
    const std::vector<int> all{1, 2, 3, 4, 5};
    const auto here = PdfPageRenderer::render(m_job.pdfPath, folder("here"), all, "p", 1.5);
    ASSERT_EQ(here.size(), all.size());

    const struct {
        const char* what;
        Options options;
    } cases[] = {
        {"one worker", worker({}, 1)},
        {"more workers than pages", worker({}, 8)},
        {"the application's render program",
         Options{ORVANE_RENDER_PROGRAM, {PdfRenderWorkers::serveArgument}, 3}},
    };
    for (const auto& c : cases) {
        const std::string there = folder(std::string("there ") + c.what);
        PdfPageRenderer::setWorkers(c.options);
        const auto images =
            PdfPageRenderer::render(m_job.pdfPath, there, {{5, 3, 1, 2, 4, 3}}, "p", 1.5);
        ASSERT_EQ(images.size(), here.size()) << c.what;
        for (std::size_t i = 0; i < here.size(); ++i) {
            EXPECT_EQ(images[i].first, here[i].first) << c.what;
            EXPECT_EQ(images[i].second, there + "/p" + std::to_string(here[i].first) + ".png");
            EXPECT_EQ(bytes(images[i].second), bytes(here[i].second)) << c.what << " " << i;
        }
    }
}

TEST_F(PdfRenderWorkersTest, APageThatFailsIsLeftOutAndTheOthersAreWritten) {
    // A folder where page 2's file should go; page 9 is not in the document.
    fs::create_directory(m_job.pagePath(2));
    EXPECT_EQ(PdfRenderWorkers::render(worker(), m_job, {1, 2, 3, 9}), (std::vector<int>{1, 3}));
    EXPECT_EQ(filesWritten(), (std::vector<int>{1, 3}));
}

TEST_F(PdfRenderWorkersTest, AWorkerThatDiesLosesOnlyThePageItWasOn) {
    EXPECT_EQ(PdfRenderWorkers::render(worker({"--dies-at=2"}), m_job, {1, 2, 3, 4, 5}),
              (std::vector<int>{1, 3, 4, 5}));
    EXPECT_EQ(filesWritten(), (std::vector<int>{1, 3, 4, 5}));

    // A job's only worker has the whole budget already: the pages it had not started go to a new
    // worker, and a page that ended one is not tried again. Each worker notes the pages it is
    // given.
    fs::remove_all(m_job.folder);
    fs::create_directory(m_job.folder);
    const std::string notes = m_root + "/pages";
    EXPECT_EQ(PdfRenderWorkers::render(
                  worker({"--dies-at=2", "--dies-at=4", "--notes-pages-to=" + notes}, 1), m_job,
                  {1, 2, 3, 4, 5}),
              (std::vector<int>{1, 3, 5}));
    EXPECT_EQ(filesWritten(), (std::vector<int>{1, 3, 5}));
    const std::string whole = " " + std::to_string(PdfPageFiles::maxPixels) + "\n";
    EXPECT_EQ(bytes(notes), "1" + whole + "2" + whole + "3" + whole + "4" + whole + "5" + whole);
}

TEST_F(PdfRenderWorkersTest, AWorkerSilentOnAPageForLongerThanTheLimitIsEnded) {
    // The limit counts from the worker's start for its first page, so the hanging page comes
    // first: a loaded machine may take a while to start a worker.
    const struct {
        const char* what;
        std::string option;
        std::chrono::milliseconds limit;
        std::vector<int> pages;
        std::vector<int> written;
    } cases[] = {
        {"slow, well within the limit",
         "--slow-at=2",
         std::chrono::seconds(30),
         {1, 2, 3},
         {1, 2, 3}},
        {"hanging past the limit", "--hangs-at=1", std::chrono::seconds(1), {1}, {}},
        // Spending processor time on it, as a loaded machine stretches a heavy page: its
        // processor time limit bounds it instead.
        {"busy on a page past the limit", "--busy-at=1", std::chrono::seconds(1), {1, 2}, {1, 2}},
    };
    for (const auto& c : cases) {
        auto options = worker({c.option, "--busy-ms=3000"}, 1);
        options.pageTimeLimit = c.limit;
        EXPECT_EQ(PdfRenderWorkers::render(options, m_job, c.pages), c.written) << c.what;
    }
}

TEST_F(PdfRenderWorkersTest, PeersThatAreNotWorkersAreEndedAndCountAsNotStarted) {
    // Before it says it is ready a peer has rendered nothing: the caller renders the job itself.
    // After, what it breaks loses the page it was on, and the page after it goes to a new peer,
    // which breaks that one too.
    const struct {
        const char* what;
        Options options;
        std::optional<std::vector<int>> written;
    } cases[] = {
        {"a program that ends at once", Options{"/bin/true", {}, 2}, std::nullopt},
        {"a program that repeats the job back", Options{"/bin/cat", {}, 2}, std::nullopt},
        {"a program that talks without end", Options{"/usr/bin/yes", {}, 2}, std::nullopt},
        {"an answer before it is ready", script("/bin/sh", "read job; read page; echo '1 ok'"),
         std::nullopt},
        {"a worker of another kind", script("/bin/sh", "read job; echo 'ready!'; read page"),
         std::nullopt},
        {"an answer about another page",
         script("/bin/sh", "read job; echo ready; read page; echo \"$((page + 1)) ok\""),
         std::vector<int>{}},
        {"an answer of another kind",
         script("/bin/sh", "read job; echo ready; read page; echo \"$page\""), std::vector<int>{}},
        {"ready twice", script("/bin/sh", "read job; echo ready; echo ready; read page"),
         std::vector<int>{}},
        {"a program that talks without end once ready",
         script("/bin/sh", "read job; echo ready; exec yes"), std::vector<int>{}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PdfRenderWorkers::render(c.options, m_job, {1, 2}), c.written) << c.what;
        EXPECT_TRUE(noChildLeft()) << c.what;
    }
}

TEST_F(PdfRenderWorkersTest, WithNoWorkerStartedTheRendererRendersInThisProcess) {
    const std::vector<int> all{1, 2, 3, 4, 5};
    PdfPageRenderer::setWorkers(std::nullopt);
    const auto here = PdfPageRenderer::render(m_job.pdfPath, folder("here"), all, "p", 1.5);
    ASSERT_EQ(here.size(), all.size());

    const std::string notExecutable = m_root + "/orvane-render";
    std::ofstream(notExecutable) << "#!/bin/sh\n";
    fs::permissions(notExecutable, fs::perms::owner_read | fs::perms::owner_write);
    const struct {
        const char* what;
        std::string program;
        std::vector<std::string> arguments;
    } cases[] = {
        {"no program there", m_root + "/missing", {PdfRenderWorkers::serveArgument}},
        {"a program that may not be run", notExecutable, {PdfRenderWorkers::serveArgument}},
        {"a folder", m_root, {PdfRenderWorkers::serveArgument}},
        // Started, but ended before it took on a page.
        {"a program that ends at once", "/bin/true", {PdfRenderWorkers::serveArgument}},
        {"a render program that does not take its arguments",
         ORVANE_RENDER_PROGRAM,
         {PdfRenderWorkers::serveArgument, "--page-colours=16"}},
        {"a worker refused its limits",
         ORVANE_TEST_RENDER_WORKER,
         {PdfRenderWorkers::serveArgument, "--refuses-limits"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PdfRenderWorkers::render(Options{c.program, c.arguments, 2}, m_job, all),
                  std::nullopt)
            << c.what;
        const std::string there = folder(std::string("there ") + c.what);
        test::LogCapture log;
        PdfPageRenderer::setWorkers(Options{c.program, c.arguments, 3});
        for (int job = 0; job < 2; ++job) {
            const auto images = PdfPageRenderer::render(m_job.pdfPath, there, all, "p", 1.5);
            ASSERT_EQ(images.size(), here.size()) << c.what;
            for (std::size_t i = 0; i < here.size(); ++i) {
                EXPECT_EQ(images[i].first, here[i].first) << c.what;
                EXPECT_EQ(bytes(images[i].second), bytes(here[i].second)) << c.what << " " << i;
            }
        }
        // Once, however many jobs follow.
        EXPECT_EQ(log.messages(),
                  std::vector<std::string>{"no render worker could be started (" + c.program +
                                           "): rendering PDF pages in the application"})
            << c.what;
    }
}

TEST_F(PdfRenderWorkersTest, TheRenderProgramRendersNothingUnlessStartedAsAWorkerOnAPdf) {
    // Started otherwise it is no worker, and the caller renders the job itself.
    const std::string notPdf = m_root + "/not.pdf";
    std::ofstream(notPdf) << "%PDF-1.7\nnot a document";
    const struct {
        const char* what;
        std::vector<std::string> arguments;
        std::string pdf;
        std::optional<std::vector<int>> written;
    } cases[] = {
        {"started without the worker argument", {}, m_job.pdfPath, std::nullopt},
        {"started with another argument", {"--render-pdf-page"}, m_job.pdfPath, std::nullopt},
        {"given a file that is not a PDF",
         {PdfRenderWorkers::serveArgument},
         notPdf,
         std::vector<int>{}},
    };
    for (const auto& c : cases) {
        PdfPageJob job = m_job;
        job.pdfPath = c.pdf;
        EXPECT_EQ(PdfRenderWorkers::render(Options{ORVANE_RENDER_PROGRAM, c.arguments, 2}, job,
                                           {1, 2, 3}),
                  c.written)
            << c.what;
        EXPECT_EQ(filesWritten(), std::vector<int>{}) << c.what;
    }
}

TEST_F(PdfRenderWorkersTest, AnswersLongerThanALineMayBeAreRefused) {
    // "0…01 ok": 64 characters are an answer, 65 are not.
    EXPECT_EQ(
        PdfRenderWorkers::render(
            script("/bin/sh", "read job; echo ready; read page; printf '%061d ok\\n' \"$page\""),
            m_job, {1}),
        std::vector<int>{1});
    EXPECT_EQ(
        PdfRenderWorkers::render(
            script("/bin/sh", "read job; echo ready; read page; printf '%062d ok\\n' \"$page\""),
            m_job, {1}),
        std::vector<int>{});
}

TEST_F(PdfRenderWorkersTest, AWorkerIsGivenAtMostTwoPagesAheadOfItsAnswers) {
    // The peer takes two pages and makes sure no third comes before it has answered; then it
    // answers a page each time the next arrives, and the last when no more can come.
    const auto peer = script("/bin/bash", R"(read job; echo ready; read a; read b
if read -t 1 c; then echo "a third page ahead"; exit; fi
echo "$a ok"
read c; echo "$b ok"
read d; echo "$c ok"
read e; echo "$d ok"
echo "$e ok"
cat > /dev/null)");
    EXPECT_EQ(PdfRenderWorkers::render(peer, m_job, {1, 2, 3, 4, 5}),
              (std::vector<int>{1, 2, 3, 4, 5}));
}

TEST_F(PdfRenderWorkersTest, EachWorkerStartsOnARunOfNeighbouringPages) {
    // Each peer notes the two pages it is given first, then answers every page it gets.
    const std::string given = m_root + "/given";
    auto peers =
        script("/bin/bash", "read job; echo ready; read a; read b; echo \"$a $b\" >> '" + given +
                                "'; echo \"$a ok\"; echo \"$b ok\"; "
                                "while read page; do echo \"$page ok\"; done");
    peers.processes = 3;
    const std::vector<int> all{1, 2, 3, 4, 5, 6, 7, 8, 9};
    EXPECT_EQ(PdfRenderWorkers::render(peers, m_job, all), all);
    std::istringstream lines(bytes(given));
    std::vector<std::string> firsts;
    for (std::string line; std::getline(lines, line);) {
        firsts.push_back(line);
    }
    std::sort(firsts.begin(), firsts.end());
    EXPECT_EQ(firsts, (std::vector<std::string>{"1 2", "4 5", "7 8"}));
}

TEST_F(PdfRenderWorkersTest, TheWorkerTakesAJobLineOfUpTo64KiB) {
    const auto run = [&](std::size_t length) {
        PdfPageJob job = m_job;
        const std::size_t bare = job.toJson().dump().size();
        job.filePrefix = std::string(length - bare, 'x');
        QProcess process;
        process.start(ORVANE_TEST_RENDER_WORKER, {PdfRenderWorkers::serveArgument});
        process.write(QByteArray::fromStdString(job.toJson().dump() + "\n1\n"));
        process.closeWriteChannel();
        EXPECT_TRUE(process.waitForFinished(60000));
        return std::make_pair(process.exitCode(), process.readAllStandardOutput().toStdString());
    };
    // The name is too long for the file system, so the page fails, but the job was read.
    EXPECT_EQ(run(64 * 1024), std::make_pair(0, std::string("ready\n1 failed\n")));
    EXPECT_EQ(run(64 * 1024 + 1), std::make_pair(2, std::string()));
}

TEST_F(PdfRenderWorkersTest, AWorkerPastItsMemoryLimitLosesItsPageAndTheOthersGoOn) {
    // The worker allocates on page 2 just short of its limit, or just past it.
    const struct {
        const char* what;
        const char* allocate;
        std::vector<int> written;
    } cases[] = {
        {"just under", "--allocate=under", {1, 2, 3}},
        {"just over", "--allocate=over", {1, 3}},
    };
    for (const auto& c : cases) {
        fs::remove_all(m_job.folder);
        fs::create_directory(m_job.folder);
        auto options = worker({"--allocates-at=2", c.allocate});
        options.memoryBeyondPixels = 160 << 20;
        EXPECT_EQ(PdfRenderWorkers::render(options, m_job, {1, 2, 3}), c.written) << c.what;
        EXPECT_EQ(filesWritten(), c.written) << c.what;
    }
}

TEST_F(PdfRenderWorkersTest, EachWorkerCarriesItsLimitsAndItsShareOfThePixels) {
    const std::string notes = m_root + "/limits";
    auto options = worker({"--notes-limits-at=1", "--notes-to=" + notes});
    options.pixelBudget = 1001;
    options.memoryBeyondPixels = 200 << 20;
    options.processorTimePerPage = std::chrono::seconds(7);
    PdfRenderWorkers::render(options, m_job, {1, 2});
    // Two workers: 500 pixels each, and 2000 bytes for them beyond the 200 MiB, counted from
    // what the worker held at its start; by its first page it has used a little of them.
    std::istringstream noted(bytes(notes));
    std::uint64_t memoryLeft = 0;
    std::string rest;
    noted >> memoryLeft;
    std::getline(noted, rest);
    EXPECT_LE(memoryLeft, 209717200u);
    EXPECT_GT(memoryLeft, 209717200u - (64u << 20));
    EXPECT_EQ(rest, " 500 7 parent");
}

TEST_F(PdfRenderWorkersTest, TheWorkersOfAJobShareOnePixelBudget) {
    // Pages 1 and 5 are 300 by 150 pixels at this scale, 45,000 each.
    const struct {
        const char* what;
        int processes;
        std::uint64_t budget;
        std::vector<int> written;
    } cases[] = {
        {"two workers, a page's pixels each", 2, 90000, {1, 5}},
        // Too large for a share, each page gets a worker of its own with the whole budget.
        {"two workers, a pixel short each", 2, 89999, {1, 5}},
        {"one worker, a page's pixels", 1, 45000, {1, 5}},
        {"one worker, a pixel short", 1, 44999, {}},
    };
    for (const auto& c : cases) {
        fs::remove_all(m_job.folder);
        fs::create_directory(m_job.folder);
        Options options{ORVANE_RENDER_PROGRAM, {PdfRenderWorkers::serveArgument}, c.processes};
        options.pixelBudget = c.budget;
        EXPECT_EQ(PdfRenderWorkers::render(options, m_job, {1, 5}), c.written) << c.what;
    }
}

TEST_F(PdfRenderWorkersTest, AWorkerPastItsProcessorTimeForAPageIsEnded) {
    // Page 2 may take two seconds of processor time, and the system, counting whole seconds, lets
    // it run on for up to one more. No wall-clock limit would end it in time.
    const struct {
        const char* what;
        std::vector<std::string> page2;
        std::vector<int> written;
    } cases[] = {
        {"just under", {"--busy-at=2", "--busy-ms=1500"}, {1, 2, 3}},
        {"just over", {"--busy-at=2", "--busy-ms=3500"}, {1, 3}},
        {"looping", {"--spins-at=2"}, {1, 3}},
    };
    for (const auto& c : cases) {
        auto options = worker(c.page2, 2);
        options.processorTimePerPage = std::chrono::seconds(2);
        options.pageTimeLimit = std::chrono::minutes(10);
        EXPECT_EQ(PdfRenderWorkers::render(options, m_job, {1, 2, 3}), c.written) << c.what;
    }
}

TEST_F(PdfRenderWorkersTest, TheHeaviestRealSlidesComeOutOfWorkersWithTheirDefaultBounds) {
    // A chart of 30,000 points drawn as vector circles takes the PDF library tens of seconds of
    // processor time, most of it the system's (its allocator gives memory back and takes it
    // again for every path). A slide of the largest size the hosts allow, 14 by 56 inches,
    // exported 5000 pixels wide, has more pixels than one of three workers' share of a job.
    const std::string chart = m_root + "/chart.pdf";
    writeScatterPdf(chart, 30000);
    const std::string tall = m_root + "/tall.pdf";
    const std::string fill = "0.3 0.5 0.9 rg 0 0 1008 4032 re f\n";
    test::writePdfObjects(
        tall, {"<< /Type /Catalog /Pages 2 0 R >>",
               "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 >>",
               "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 1008 567] /Contents 6 0 R >>",
               "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 1008 4032] /Contents 6 0 R >>",
               "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 1008 567] /Contents 6 0 R >>",
               "<< /Length " + std::to_string(fill.size()) + " >>\nstream\n" + fill + "endstream"});
    const struct {
        const char* what;
        std::string pdf;
        double scale;
        std::vector<int> pages;
        QSize largest;
    } cases[] = {
        {"a chart of 30,000 vector circles", chart, 2.0, {1}, QSize(1920, 1080)},
        {"a slide of 14 by 56 inches at 5000 pixels",
         tall,
         5000.0 / 1008,
         {1, 2, 3},
         QSize(5000, 20000)},
    };
    for (const auto& c : cases) {
        PdfPageJob job = m_job;
        job.pdfPath = c.pdf;
        job.scale = c.scale;
        job.folder = folder(c.what);
        Options options{ORVANE_RENDER_PROGRAM, {PdfRenderWorkers::serveArgument}, 3};
        EXPECT_EQ(PdfRenderWorkers::render(options, job, c.pages), c.pages) << c.what;
        QSize largest;
        for (const int page : c.pages) {
            largest =
                largest.expandedTo(QImageReader(QString::fromStdString(job.pagePath(page))).size());
        }
        EXPECT_EQ(largest, c.largest) << c.what;
    }
}

TEST_F(PdfRenderWorkersTest, APageTooLargeForItsShareGetsTheWholeBudgetInAWorkerOfItsOwn) {
    // At this scale page 2 has 101,250 pixels, pages 1, 3 and 5 fewer, page 4 18,000; three
    // workers get a third of the budget each. Each worker notes the pages it is given and its
    // pixels.
    const struct {
        const char* what;
        std::uint64_t budget;
        std::vector<int> written;
    } cases[] = {
        {"page 2 just within the budget", 101250, {1, 2, 3, 4, 5}},
        {"page 2 just beyond it", 101249, {1, 3, 4, 5}},
    };
    for (const auto& c : cases) {
        fs::remove_all(m_job.folder);
        fs::create_directory(m_job.folder);
        const std::string notes = m_root + "/pages " + std::to_string(c.budget);
        auto options = worker({"--notes-pages-to=" + notes}, 3);
        options.pixelBudget = c.budget;
        EXPECT_EQ(PdfRenderWorkers::render(options, m_job, {1, 2, 3, 4, 5}), c.written) << c.what;
        EXPECT_EQ(filesWritten(), c.written) << c.what;

        // Every page first in a worker with a share; then, once those have ended, the pages too
        // large for it, in one worker with the whole budget.
        std::istringstream lines(bytes(notes));
        std::vector<std::string> shared;
        std::vector<std::string> alone;
        const std::string share = " " + std::to_string(c.budget / 3);
        for (std::string line; std::getline(lines, line);) {
            (line.ends_with(share) ? shared : alone).push_back(line);
        }
        std::sort(shared.begin(), shared.end());
        const std::string whole = " " + std::to_string(c.budget);
        EXPECT_EQ(shared, (std::vector<std::string>{"1" + share, "2" + share, "3" + share,
                                                    "4" + share, "5" + share}))
            << c.what;
        EXPECT_EQ(alone,
                  (std::vector<std::string>{"1" + whole, "2" + whole, "3" + whole, "5" + whole}))
            << c.what;
        const auto text = bytes(notes);
        EXPECT_LT(text.rfind(share + "\n"), text.find(whole + "\n")) << c.what;
    }
}

TEST_F(PdfRenderWorkersTest, APageThatEndsTheWorkerOfItsOwnCostsOnlyItself) {
    // Two workers with half the pixels each get pages 1 and 2, and 3 and 4 (5 waits); the pages
    // named end every worker they reach, the lone ones too. Each worker notes the pages it is
    // given and its pixels. Pages 1 and 3 end the workers with a share, so pages 2, 4 and 5 were
    // not started: all five are tried alone, those not started first.
    const struct {
        const char* what;
        std::vector<std::string> ending;
        std::vector<int> written;
    } cases[] = {
        {"the first page tried alone ends its worker",
         {"--dies-at=1", "--dies-at=2", "--dies-at=3"},
         {4, 5}},
        {"every other page tried alone ends its worker",
         {"--dies-at=1", "--dies-at=2", "--dies-at=3", "--dies-at=5"},
         {4}},
    };
    for (const auto& c : cases) {
        fs::remove_all(m_job.folder);
        fs::create_directory(m_job.folder);
        const std::string notes = m_root + "/pages " + std::to_string(&c - cases);
        auto arguments = c.ending;
        arguments.push_back("--notes-pages-to=" + notes);
        EXPECT_EQ(PdfRenderWorkers::render(worker(arguments, 2), m_job, {1, 2, 3, 4, 5}), c.written)
            << c.what;
        EXPECT_EQ(filesWritten(), c.written) << c.what;

        // Each page alone once, in the order they were listed; none is lost to another's end.
        std::istringstream lines(bytes(notes));
        std::vector<std::string> alone;
        const std::string whole = " " + std::to_string(PdfPageFiles::maxPixels);
        for (std::string line; std::getline(lines, line);) {
            if (line.ends_with(whole)) {
                alone.push_back(line.substr(0, line.size() - whole.size()));
            }
        }
        EXPECT_EQ(alone, (std::vector<std::string>{"2", "4", "5", "1", "3"})) << c.what;
    }
}

TEST_F(PdfRenderWorkersTest, AFormBombEndsItsWorkerAndTheApplicationDoesNotGrow) {
    // The application's render program with the application's defaults, on a form drawn 10^12
    // times: the worker ends at its memory limit and the page is not rendered here instead.
    const std::string nested = m_root + "/nested.pdf";
    writeNestedFormsPdf(nested);
    PdfPageRenderer::setWorkers(Options{ORVANE_RENDER_PROGRAM, {PdfRenderWorkers::serveArgument}});
    // Should the page be rendered here after all, it fails at this limit instead of taking the
    // machine's memory.
    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_DATA, &before), 0);
    rlimit guard = before;
    guard.rlim_cur = std::min<rlim_t>(before.rlim_max, memoryField("VmData:") + (rlim_t(1) << 30));
    ASSERT_EQ(::setrlimit(RLIMIT_DATA, &guard), 0);
    ASSERT_TRUE(resetPeakMemory());
    const auto peakBefore = peakMemory();
    const auto images = PdfPageRenderer::render(nested, m_job.folder, {{1, 2, 3}}, "", 1.0);
    const auto grown = peakMemory() - peakBefore;
    ::setrlimit(RLIMIT_DATA, &before);
    EXPECT_EQ(images, (PageImages{{1, m_job.pagePath(1)}, {3, m_job.pagePath(3)}}));
    EXPECT_LT(grown, std::uint64_t(32) << 20);
    // Ended first in one of three workers with a third of the pixels' memory, the page was tried
    // once more in a worker of its own with the whole budget, and ended that one at its limit.
    rusage children{};
    ASSERT_EQ(::getrusage(RUSAGE_CHILDREN, &children), 0);
    const std::uint64_t workerPeak = std::uint64_t(children.ru_maxrss) * 1024;
    const std::uint64_t whole = PdfRenderWorkers::defaultMemoryBeyondPixels +
                                4 * PdfPageFiles::maxPixels + PdfRenderWorkers::sanitizerMemory;
    // Under a sanitizer the worker's resident memory also holds the runtime's shadow of it, which
    // its limit does not count.
    if constexpr (PdfRenderWorkers::sanitizerMemory == 0) {
        EXPECT_GT(workerPeak, whole - (256u << 20));
        EXPECT_LT(workerPeak, whole + (128u << 20));
    }
}

TEST_F(PdfRenderWorkersTest, AFormBombAmongHeavySlidesCostsOnlyItsOwnSlide) {
    // The application's render program on real slides. Three workers get 16 MiB and a third of
    // 96 MiB for pixels each, 48 MiB; a worker of its own 112 MiB. A slide of 250,000 rectangles
    // (78 MiB) ends a worker with a share and renders in one of its own; a form bomb ends
    // either. So every slide is tried alone, and the bomb must not take the slides after it with
    // it.
    const struct {
        const char* what;
        std::vector<int> slides;
        std::vector<int> written;
    } cases[] = {
        {"a bomb between two heavy slides", {250000, kFormBomb, 250000}, {1, 3}},
        {"a bomb before two heavy slides", {kFormBomb, 250000, 250000}, {2, 3}},
        {"a bomb after two heavy slides", {250000, 250000, kFormBomb}, {1, 2}},
    };
    for (const auto& c : cases) {
        PdfPageJob job = m_job;
        job.pdfPath = m_root + "/deck " + c.what + ".pdf";
        job.folder = folder(c.what);
        job.scale = 1.0;
        writeDeckPdf(job.pdfPath, c.slides);
        Options options{ORVANE_RENDER_PROGRAM, {PdfRenderWorkers::serveArgument}, 3};
        options.memoryBeyondPixels = 16 << 20;
        options.pixelBudget = 24 << 20;
        EXPECT_EQ(PdfRenderWorkers::render(options, job, {1, 2, 3}), c.written) << c.what;
        for (const int page : c.written) {
            EXPECT_EQ(QImageReader(QString::fromStdString(job.pagePath(page))).size(),
                      QSize(960, 540))
                << c.what << " " << page;
        }
    }
}

TEST_F(PdfRenderWorkersTest, AFormBombCostsOnlyItsOwnSlideWhateverTheNumberOfWorkers) {
    // The application's render program on a light slide, a form bomb and a light slide. One
    // worker has the whole budget, 16 MiB and 96 MiB for pixels; two or three a share of it each.
    // The bomb ends every worker it reaches, and the slide after it still comes out.
    PdfPageJob job = m_job;
    job.pdfPath = m_root + "/bomb deck.pdf";
    job.scale = 1.0;
    writeDeckPdf(job.pdfPath, {100, kFormBomb, 100});
    for (const int processes : {1, 2, 3}) {
        const std::string what = std::to_string(processes) + " workers";
        job.folder = folder(what);
        Options options{ORVANE_RENDER_PROGRAM, {PdfRenderWorkers::serveArgument}, processes};
        options.memoryBeyondPixels = 16 << 20;
        options.pixelBudget = 24 << 20;
        EXPECT_EQ(PdfRenderWorkers::render(options, job, {1, 2, 3}), (std::vector<int>{1, 3}))
            << what;
        for (const int page : {1, 3}) {
            EXPECT_EQ(QImageReader(QString::fromStdString(job.pagePath(page))).size(),
                      QSize(960, 540))
                << what << " " << page;
        }
        EXPECT_FALSE(fs::exists(job.pagePath(2))) << what;
    }
}

TEST_F(PdfRenderWorkersTest, AWorkerEndedAtItsMemoryLimitLeavesTheTerminalAloneAndOneLogLine) {
    // The application's render program on two form bombs, each of which ends every worker it
    // reaches at its memory limit (the library's allocation fails, and the process aborts with a
    // line of its own): the application's standard error stays empty, and the log has one line
    // for each bomb, however often it was tried.
    PdfPageJob job = m_job;
    job.pdfPath = m_root + "/bombs.pdf";
    job.scale = 1.0;
    writeDeckPdf(job.pdfPath, {100, kFormBomb, 100, kFormBomb});
    for (const int processes : {1, 3}) {
        const std::string what = std::to_string(processes) + " workers";
        job.folder = folder(what);
        Options options{ORVANE_RENDER_PROGRAM, {PdfRenderWorkers::serveArgument}, processes};
        options.memoryBeyondPixels = 16 << 20;
        options.pixelBudget = 24 << 20;
        const std::string terminal = m_root + "/standard error " + what;
        test::LogCapture log;
        std::optional<std::vector<int>> written;
        {
            StandardErrorToFile captured(terminal);
            ASSERT_TRUE(captured.redirected()) << what;
            written = PdfRenderWorkers::render(options, job, {1, 2, 3, 4});
        }
        EXPECT_EQ(written, (std::vector<int>{1, 3})) << what;
        EXPECT_EQ(bytes(terminal), "") << what;
        // How the worker ended follows; it depends on where the allocation failed.
        std::vector<std::string> logged;
        for (const auto& message : log.messages()) {
            const std::string_view reason = ": its render worker ";
            logged.push_back(message.substr(0, message.find(reason)));
        }
        // Workers side by side may reach their bombs in either order.
        std::sort(logged.begin(), logged.end());
        EXPECT_EQ(logged, (std::vector<std::string>{"page 2 left out", "page 4 left out"})) << what;
    }
}

TEST_F(PdfRenderWorkersTest, APageLeftOutWithItsWorkerIsOneLineOfTheLogThatSaysHowItEnded) {
    // A hanging page comes first: the limit counts from the worker's start for its first page.
    const auto hanging = [this] {
        auto options = worker({"--hangs-at=1"}, 1);
        options.pageTimeLimit = std::chrono::seconds(1);
        return options;
    }();
    const struct {
        const char* what;
        Options options;
        std::vector<int> pages;
        std::vector<int> written;
        std::vector<std::string> logged;
    } cases[] = {
        {"a crash",
         worker({"--dies-at=2"}, 1),
         {1, 2, 3},
         {1, 3},
         {"page 2 left out: its render worker ended by signal 6"}},
        // Once with a share, then alone: left out once.
        {"a crash with a share and alone",
         worker({"--dies-at=2"}, 2),
         {1, 2, 3},
         {1, 3},
         {"page 2 left out: its render worker ended by signal 6"}},
        {"an exit",
         script("/bin/sh", "read job; echo ready; read page; exit 3"),
         {1},
         {},
         {"page 1 left out: its render worker exited with status 3"}},
        {"silent past the limit",
         hanging,
         {1},
         {},
         {"page 1 left out: its render worker was ended: no answer in time"}},
        {"an answer of another kind",
         script("/bin/sh", "read job; echo ready; read page; echo \"$page\""),
         {1},
         {},
         {"page 1 left out: its render worker was ended: it broke the protocol"}},
    };
    for (const auto& c : cases) {
        test::LogCapture log;
        EXPECT_EQ(PdfRenderWorkers::render(c.options, m_job, c.pages), c.written) << c.what;
        EXPECT_EQ(log.messages(), c.logged) << c.what;
    }
}

// Every page an export leaves out is one line of the log, whatever kept it out: the application's
// render program on a page too large for the whole budget, on a page whose file cannot be written,
// and on a page too large for its share once no worker can be started for it alone (the system
// starts one worker of the application's render program, then no more).
TEST_F(PdfRenderWorkersTest, EveryPageLeftOutIsOneLineOfTheLogThatSaysWhy) {
    const auto render = [](int processes, std::uint64_t budget) {
        Options options{ORVANE_RENDER_PROGRAM, {PdfRenderWorkers::serveArgument}, processes};
        options.pixelBudget = budget;
        return options;
    };
    const auto oneStartOnly = [this](int processes, std::uint64_t budget) {
        const std::string started = m_root + "/started " + std::to_string(processes);
        Options options{"/bin/sh",
                        {"-c",
                         "mkdir '" + started + "' 2>/dev/null || exit 1; exec '" +
                             ORVANE_RENDER_PROGRAM + "' \"$@\"",
                         "orvane-render", PdfRenderWorkers::serveArgument},
                        processes};
        options.pixelBudget = budget;
        return options;
    };
    // At this scale page 2 has 101,250 pixels, the others 64,800 at most.
    const struct {
        const char* what;
        Options options;
        // A folder where page 2's file should go.
        bool pageTwoBlocked;
        std::vector<int> written;
        std::vector<std::string> logged;
    } cases[] = {
        {"page 2 just within the budget of a job's only worker",
         render(1, 101250),
         false,
         {1, 2, 3, 4, 5},
         {}},
        {"page 2 just beyond it",
         render(1, 101249),
         false,
         {1, 3, 4, 5},
         {"page 2 left out: it has more than 101249 pixels"}},
        {"page 2 beyond its share, then beyond the whole budget alone",
         render(3, 101249),
         false,
         {1, 3, 4, 5},
         {"page 2 left out: it has more than 101249 pixels"}},
        {"page 2 whose file cannot be written",
         render(2, PdfPageFiles::maxPixels),
         true,
         {1, 3, 4, 5},
         {"page 2 left out: it could not be rendered, or its file not written"}},
        {"page 2 beyond its share, within the budget, with a worker alone to be had",
         render(2, 150000),
         false,
         {1, 2, 3, 4, 5},
         {}},
        {"page 2 beyond its share, within the budget, with no worker alone to be had",
         oneStartOnly(2, 150000),
         false,
         {1, 3, 4, 5},
         {"page 2 left out: no render worker could be started for it"}},
    };
    for (const auto& c : cases) {
        fs::remove_all(m_job.folder);
        fs::create_directory(m_job.folder);
        if (c.pageTwoBlocked) {
            fs::create_directory(m_job.pagePath(2));
        }
        test::LogCapture log;
        EXPECT_EQ(PdfRenderWorkers::render(c.options, m_job, {1, 2, 3, 4, 5}), c.written) << c.what;
        EXPECT_EQ(log.messages(), c.logged) << c.what;
        // Each line names the function it comes from, a name the reader can find.
        for (const auto& line : log.lines()) {
            EXPECT_TRUE(std::regex_search(
                line, std::regex(R"(^ERROR PdfRenderWorkers\.[A-Za-z_][A-Za-z0-9_]*:\d+ - )")))
                << c.what << ": " << line;
        }
    }

    // A job whose folder's name is not UTF-8 text cannot be handed to a worker at all.
    PdfPageJob latin1 = m_job;
    latin1.folder = m_root + "/caf\xe9";
    test::LogCapture log;
    EXPECT_EQ(PdfRenderWorkers::render(render(2, PdfPageFiles::maxPixels), latin1, {1, 2}),
              std::vector<int>{});
    const std::string why =
        " left out: the job's paths are not UTF-8 text, which a render "
        "worker cannot be handed";
    EXPECT_EQ(log.messages(), (std::vector<std::string>{"page 1" + why, "page 2" + why}));
}

// Where no worker can be started the application renders the pages itself, and says as much of
// each page it leaves out: here one with more pixels than a page may have, and one whose file
// cannot be written.
TEST_F(PdfRenderWorkersTest, EveryPageLeftOutInTheApplicationIsOneLineOfTheLog) {
    const std::string missing = m_root + "/missing";
    PdfPageRenderer::setWorkers(Options{missing, {PdfRenderWorkers::serveArgument}, 2});
    const std::string noWorker = "no render worker could be started (" + missing +
                                 "): rendering PDF pages in the application";
    // At this scale page 2 is 24,000 by 12,000 pixels, beyond the most a page may have.
    constexpr double huge = 80;
    static_assert(std::uint64_t(300 * huge) * std::uint64_t(150 * huge) > PdfPageFiles::maxPixels);
    {
        test::LogCapture log;
        EXPECT_EQ(PdfPageRenderer::render(m_job.pdfPath, m_job.folder, {{2}}, "", huge),
                  PageImages{});
        EXPECT_EQ(log.messages(),
                  (std::vector<std::string>{noWorker, "page 2 left out: it has more than " +
                                                          std::to_string(PdfPageFiles::maxPixels) +
                                                          " pixels"}));
    }
    fs::create_directory(m_job.pagePath(2));
    test::LogCapture log;
    EXPECT_EQ(PdfPageRenderer::render(m_job.pdfPath, m_job.folder, {{1, 2, 3}}, "", 1.5),
              (PageImages{{1, m_job.pagePath(1)}, {3, m_job.pagePath(3)}}));
    EXPECT_EQ(log.messages(),
              std::vector<std::string>{"page 2 left out: it could not be rendered, or its file not "
                                       "written"});
}

TEST_F(PdfRenderWorkersTest, APageThatNeedsMoreThanItsShareOfMemoryGetsTheWholeBudgetAlone) {
    // The application's render program on real slides of vector rectangles. Three workers get
    // 16 MiB and a third of 96 MiB for pixels each, 48 MiB; a worker of its own 112 MiB. The PDF
    // library needs about 10 MiB for a slide of 20,000 rectangles, 78 MiB for one of 250,000 and
    // 250 MiB for one of 800,000.
    const struct {
        const char* what;
        std::vector<int> rectangles;
        std::vector<int> written;
    } cases[] = {
        {"every slide within a share", {20000, 20000, 20000}, {1, 2, 3}},
        // Each ends its worker; those that were waiting for a worker go alone as well.
        {"every slide beyond a share, within the whole budget",
         {250000, 250000, 250000, 250000},
         {1, 2, 3, 4}},
        {"a slide beyond the whole budget", {20000, 800000, 20000}, {1, 3}},
    };
    // Under a sanitizer every worker has the runtime's allowance beside its share, more than the
    // whole budget here, and the runtime's own use of it varies: these budgets show nothing.
    if constexpr (PdfRenderWorkers::sanitizerMemory != 0) {
        GTEST_SKIP() << "the budgets here are smaller than a sanitizer's allowance";
    }
    for (const auto& c : cases) {
        PdfPageJob job = m_job;
        job.pdfPath = m_root + "/rectangles.pdf";
        job.folder = folder(c.what);
        job.scale = 1.0;
        test::writeRectanglesPdf(job.pdfPath, c.rectangles);
        Options options{ORVANE_RENDER_PROGRAM, {PdfRenderWorkers::serveArgument}, 3};
        options.memoryBeyondPixels = 16 << 20;
        options.pixelBudget = 24 << 20;
        std::vector<int> pages(c.rectangles.size());
        std::iota(pages.begin(), pages.end(), 1);
        EXPECT_EQ(PdfRenderWorkers::render(options, job, pages), c.written) << c.what;
    }
}

TEST_F(PdfRenderWorkersTest, AWorkerBusyWithoutABoundOfItsOwnIsEndedByTheParentAtTheSameBound) {
    // Each worker may spend two seconds of processor time on a page; none is ended for its wall
    // time. A worker that has not said it is ready has set no bound for itself, nor has one that
    // dropped it. Ending such a worker counts like the system ending it.
    const struct {
        const char* what;
        std::vector<std::string> arguments;
        std::optional<std::vector<int>> written;
    } cases[] = {
        {"busy before it is ready, within the bound",
         {"--busy-before-ready", "--busy-ms=1500"},
         std::vector<int>{1, 2, 3}},
        {"busy on a page without a bound, within it",
         {"--drops-processor-bound-at=2", "--busy-at=2", "--busy-ms=1500"},
         std::vector<int>{1, 2, 3}},
        // Never ready, it rendered nothing: the caller renders the job itself.
        {"looping before it is ready", {"--spins-before-ready"}, std::nullopt},
        {"looping on a page without a bound",
         {"--drops-processor-bound-at=2", "--spins-at=2"},
         std::vector<int>{1, 3}},
    };
    for (const auto& c : cases) {
        auto options = worker(c.arguments, 2);
        options.processorTimePerPage = std::chrono::seconds(2);
        options.pageTimeLimit = std::chrono::minutes(10);
        const auto watched = renderWatched(options, m_job, {1, 2, 3}, std::chrono::seconds(30));
        EXPECT_FALSE(watched.ranAway) << c.what;
        EXPECT_EQ(watched.written, c.written) << c.what;
        EXPECT_TRUE(noChildLeft()) << c.what;
    }
}

TEST_F(PdfRenderWorkersTest, APageThatGrowsWithoutEndIsStoppedByEitherBound) {
    // The application's render program on a real PDF; no wall-clock limit would end it in time.
    PdfPageJob job = m_job;
    job.pdfPath = m_root + "/nested.pdf";
    writeNestedFormsPdf(job.pdfPath);
    const struct {
        const char* what;
        std::uint64_t memoryBeyondPixels;
        std::chrono::seconds processorTime;
    } cases[] = {
        {"the memory limit", 64 << 20, std::chrono::hours(1)},
        {"the processor time limit", std::uint64_t(4) << 30, std::chrono::seconds(2)},
    };
    for (const auto& c : cases) {
        fs::remove_all(job.folder);
        fs::create_directory(job.folder);
        Options options{ORVANE_RENDER_PROGRAM, {PdfRenderWorkers::serveArgument}, 2};
        options.memoryBeyondPixels = c.memoryBeyondPixels;
        options.processorTimePerPage = c.processorTime;
        options.pageTimeLimit = std::chrono::minutes(10);
        EXPECT_EQ(PdfRenderWorkers::render(options, job, {1, 2, 3}), (std::vector<int>{1, 3}))
            << c.what;
    }
}

TEST_F(PdfRenderWorkersTest, AWorkerEndsWithTheProcessThatStartedIt) {
    // A parent whose workers hang on their pages, killed while they do.
    const std::string self = ORVANE_TEST_RENDER_WORKER;
    const std::string argument = "--starts-hanging-workers=" + m_job.pdfPath;
    char* argv[] = {const_cast<char*>(self.c_str()), const_cast<char*>(argument.c_str()), nullptr};
    pid_t parent = -1;
    ASSERT_EQ(::posix_spawn(&parent, self.c_str(), nullptr, nullptr, argv, environ), 0);
    std::vector<pid_t> workers;
    const bool started = pollUntil([&] {
        workers = childrenOf(parent);
        return workers.size() == 2;
    });
    ::kill(parent, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(parent, &status, 0), parent);
    ASSERT_TRUE(started);

    const bool allEnded =
        pollUntil([&] { return std::all_of(workers.begin(), workers.end(), test::processEnded); });
    EXPECT_TRUE(allEnded);
    for (const pid_t pid : workers) {
        if (!test::processEnded(pid)) {
            ::kill(pid, SIGKILL);
        }
    }
}

TEST_F(PdfRenderWorkersTest, AWorkerWhoseParentIsAlreadyAnotherRendersNothing) {
    // The parent may be gone before the worker could tie its life to it: the worker is told
    // which process started it and ends when that is not its parent.
    const struct {
        const char* what;
        pid_t parent;
        int status;
        std::string answers;
    } cases[] = {
        {"started by the process it names", ::getpid(), 0, "ready\n1 ok\n"},
        {"adopted by another", 1, 1, ""},
    };
    for (const auto& c : cases) {
        QProcess process;
        process.start(ORVANE_TEST_RENDER_WORKER,
                      {PdfRenderWorkers::serveArgument,
                       QString("--parent=%1").arg(static_cast<qint64>(c.parent))});
        process.write(QByteArray::fromStdString(m_job.toJson().dump() + "\n1\n"));
        process.closeWriteChannel();
        EXPECT_TRUE(process.waitForFinished(60000)) << c.what;
        EXPECT_EQ(process.exitCode(), c.status) << c.what;
        EXPECT_EQ(process.readAllStandardOutput().toStdString(), c.answers) << c.what;
    }
}

TEST_F(PdfRenderWorkersTest, TheRenderProgramTakesOnlyLimitArguments) {
    const struct {
        const char* what;
        std::vector<std::string_view> arguments;
        bool read;
    } cases[] = {
        {"none", {}, true},
        {"all four",
         {"--memory-limit=1", "--page-pixels=2", "--page-processor-seconds=3", "--parent=4"},
         true},
        {"another", {"--dies-at=2"}, false},
        {"not a number", {"--memory-limit=1k"}, false},
        {"negative", {"--page-pixels=-1"}, false},
        {"beyond a process id", {"--parent=99999999999"}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PdfRenderWorkers::readLimits(c.arguments).has_value(), c.read) << c.what;
    }
    const auto limits = PdfRenderWorkers::readLimits(
        {"--memory-limit=1", "--page-pixels=2", "--page-processor-seconds=3", "--parent=4"});
    ASSERT_TRUE(limits);
    EXPECT_EQ(limits->memory, 1u);
    EXPECT_EQ(limits->pixels, 2u);
    EXPECT_EQ(limits->processorTimePerPage, std::chrono::seconds(3));
    EXPECT_EQ(limits->parent, 4);
    std::vector<std::string> written = PdfRenderWorkers::limitArguments(*limits);
    EXPECT_EQ(written, (std::vector<std::string>{"--memory-limit=1", "--page-pixels=2",
                                                 "--page-processor-seconds=3", "--parent=4"}));
}

TEST_F(PdfRenderWorkersTest, TheRendererUsesTheWorkersOnceSet) {
    // The helper dies at page 2, which shows the pages went through it.
    PdfPageRenderer::setWorkers(worker({"--dies-at=2"}));
    EXPECT_EQ(PdfPageRenderer::render(m_job.pdfPath, m_job.folder, {{1, 2, 3}}, "", 1.0),
              (PageImages{{1, m_job.pagePath(1)}, {3, m_job.pagePath(3)}}));
    // A PDF that is not there starts no worker.
    EXPECT_EQ(PdfPageRenderer::render(m_root + "/missing.pdf", m_job.folder, {{1}}, "", 1.0),
              PageImages{});
}

}  // namespace
}  // namespace orvane
