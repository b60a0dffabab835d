// Time from process start to the library page's first finished load: the application started
// against the stand-in content service (portal, session, ribbon buttons, then the library page),
// next to a bare web engine view loading the same page, in the same run. The page reports its
// finished load to the stand-in, which is where both are timed. Each run is a fresh process with
// fresh user folders; the two programs take turns, after a warm-up launch of each, and the last
// line is the ratio of their medians.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>
#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

#include "FreshUser.h"
#include "HeadlessWebEngine.h"
#include "Interleaved.h"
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
    standIn.clearRequests();
    QProcess process;
    process.setProcessEnvironment(orvane::bench::freshUserEnvironment(home, standIn.origin()));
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

constexpr int kWarmups = 1;
constexpr int kRounds = 5;

}  // namespace

int main(int argc, char* argv[]) {
    orvane::bench::useHeadlessWebEngine(true);
    QCoreApplication application(argc, argv);

    orvane::test::StandIn standIn;
    if (!standIn.isRunning()) {
        return 1;
    }
    standIn.setReply("/library", orvane::test::Reply::html(reportingLibraryPage()));
    const QString page = QString::fromStdString(standIn.origin() + "/library");

    const auto milliseconds = [&](const QString& program, const QStringList& arguments) {
        const double seconds = timeToFirstLoad(standIn, program, arguments);
        return seconds < 0 ? -1 : seconds * 1000;
    };
    std::printf("milliseconds from process start to the library page's first finished load\n");
    const orvane::bench::Side bare{"bare web view",
                                   [&] { return milliseconds(ORVANE_BARE_WEBVIEW_PATH, {page}); }};
    const orvane::bench::Side app{"orvane", [&] { return milliseconds(ORVANE_APP_PATH, {}); }};
    return orvane::bench::compareInterleaved(bare, app, kWarmups, kRounds);
}
