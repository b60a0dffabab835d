// Time from process start to the library page's first finished load: the application started
// against the stand-in content service (portal, session, ribbon buttons, then the library page),
// next to a bare web engine view loading the same page, in the same run. The page reports its
// finished load to the stand-in, which is where both are timed. Each iteration is a fresh
// process with fresh user folders.
#include <chrono>
#include <cstdlib>
#include <numeric>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

#include "support/standin/StandIn.h"

namespace {

using Clock = std::chrono::steady_clock;

// The stand-in's library page, telling the stand-in when it has finished loading.
std::string reportingLibraryPage() {
    std::string page = orvane::test::libraryPageHtml();
    const std::string beacon =
        "<script>window.addEventListener('load', function () { fetch('/loaded'); });</script>\n";
    page.insert(page.rfind("</body>"), beacon);
    return page;
}

// Starts the program and answers the seconds until the page reported its load; negative when it
// did not within a minute.
double timeToFirstLoad(orvane::test::StandIn& standIn, const QString& program,
                       const QStringList& arguments) {
    QTemporaryDir home;
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", home.path());
    environment.insert("XDG_CONFIG_HOME", home.filePath("config"));
    environment.insert("XDG_CACHE_HOME", home.filePath("cache"));
    environment.insert("XDG_DATA_HOME", home.filePath("data"));
    environment.insert("XDG_RUNTIME_DIR", home.path());
    environment.insert("ORVANE_SERVICE_URL", QString::fromStdString(standIn.origin()));

    standIn.clearRequests();
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    const auto start = Clock::now();
    process.start(program, arguments);
    double seconds = -1;
    while (Clock::now() - start < std::chrono::minutes(1)) {
        if (!standIn.requestsTo("/loaded").empty()) {
            seconds = std::chrono::duration<double>(Clock::now() - start).count();
            break;
        }
        if (process.state() == QProcess::NotRunning) {
            break;
        }
        standIn.waitForRequests(standIn.requests().size() + 1, std::chrono::milliseconds(20));
    }
    process.terminate();
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished(10000);
    }
    return seconds;
}

std::vector<double> g_app;
std::vector<double> g_bare;

void run(benchmark::State& state, orvane::test::StandIn& standIn, const QString& program,
         const QStringList& arguments, std::vector<double>& samples) {
    for (auto _ : state) {
        const double seconds = timeToFirstLoad(standIn, program, arguments);
        if (seconds < 0) {
            state.SkipWithError("the page did not report its load");
            return;
        }
        samples.push_back(seconds);
        state.SetIterationTime(seconds);
    }
}

double mean(const std::vector<double>& values) {
    return std::accumulate(values.begin(), values.end(), 0.0) / static_cast<double>(values.size());
}

}  // namespace

int main(int argc, char* argv[]) {
    if (::getuid() == 0) {
        ::setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
    }
    if (!std::getenv("QTWEBENGINE_CHROMIUM_FLAGS")) {
        ::setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu", 1);
    }
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);

    orvane::test::StandIn standIn;
    if (!standIn.isRunning()) {
        return 1;
    }
    standIn.setReply("/library", orvane::test::Reply::html(reportingLibraryPage()));
    const QString page = QString::fromStdString(standIn.origin() + "/library");

    // Interleaved, so that both see the same machine load.
    benchmark::RegisterBenchmark("BareWebViewFirstLoad",
                                 [&](benchmark::State& state) {
                                     run(state, standIn, ORVANE_BARE_WEBVIEW_PATH, {page}, g_bare);
                                 })
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(5);
    benchmark::RegisterBenchmark(
        "OrvaneStartToLibraryFirstLoad",
        [&](benchmark::State& state) { run(state, standIn, ORVANE_APP_PATH, {}, g_app); })
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(5);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    if (!g_app.empty() && !g_bare.empty()) {
        std::printf("mean first load: orvane %.0f ms, bare web view %.0f ms, ratio %.2f\n",
                    mean(g_app) * 1000, mean(g_bare) * 1000, mean(g_app) / mean(g_bare));
    }
    return 0;
}
