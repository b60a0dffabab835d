#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "app/ProgramFixture.h"
#include "app/SingleInstance.h"
#include "support/standin/StandIn.h"

namespace orvane {
namespace {

// The instance that runs, on a socket in a folder of its own, and the launches it reports.
class RunningInstance : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        EXPECT_FALSE(first.forwardToRunning({"orvane://message/send?message=x"}));
        ASSERT_TRUE(first.listen());
    }

    QTemporaryDir folder;
    const QString path = folder.filePath("instance");
    SingleInstance first{path};
    QSignalSpy launched{&first, &SingleInstance::launched};
};

using SingleInstanceLaunch = RunningInstance;

TEST_F(SingleInstanceLaunch, ALaterLaunchHandsItsUrlsToTheRunningOne) {
    SingleInstance second(path);
    const QStringList urls{"orvane://message/send?message=%7B%7D", "https://a.test/b"};
    EXPECT_TRUE(second.forwardToRunning(urls));
    ASSERT_TRUE(launched.wait(10000));
    EXPECT_EQ(launched.takeFirst().first().toStringList(), urls);

    // A launch without URLs is the desktop activating the application: reported, with none.
    EXPECT_TRUE(second.forwardToRunning({}));
    ASSERT_TRUE(launched.wait(10000));
    EXPECT_EQ(launched.takeFirst().first().toStringList(), QStringList());
}

TEST_F(SingleInstanceLaunch, LookingWhetherOneRunsIsNoLaunch) {
    SingleInstance second(path);
    EXPECT_TRUE(second.isRunning());
    // Then a real launch: the only one reported.
    EXPECT_TRUE(second.forwardToRunning({"https://a.test/c"}));
    ASSERT_TRUE(launched.wait(10000));
    ASSERT_EQ(launched.size(), 1);
    EXPECT_EQ(launched.first().first().toStringList(), QStringList{"https://a.test/c"});
}

// Sends a launch from a thread of its own, so that the running instance, on this thread, reads it
// while it is written.
bool forwardFromAnotherThread(const QString& path, const QStringList& urls,
                              const std::function<void()>& whileSending) {
    bool taken = false;
    std::thread launch([&] { taken = SingleInstance(path).forwardToRunning(urls); });
    whileSending();
    launch.join();
    return taken;
}

TEST_F(SingleInstanceLaunch, ALaunchAtTheSizeLimitIsDropped) {
    // One URL and the two line ends: just under the limit, then exactly at it.
    const QString under(int(SingleInstance::maxLaunchBytes) - 3, QLatin1Char('a'));
    EXPECT_TRUE(
        forwardFromAnotherThread(path, {under}, [&] { EXPECT_TRUE(launched.wait(10000)); }));
    ASSERT_EQ(launched.size(), 1);
    EXPECT_EQ(launched.takeFirst().first().toStringList(), QStringList{under});

    const QString at(int(SingleInstance::maxLaunchBytes) - 2, QLatin1Char('b'));
    const QStringList after{"https://a.test/after"};
    forwardFromAnotherThread(path, {at}, [&] {
        // A later small launch arrives; the one at the limit never does.
        EXPECT_TRUE(
            forwardFromAnotherThread(path, after, [&] { EXPECT_TRUE(launched.wait(10000)); }));
    });
    ASSERT_EQ(launched.size(), 1);
    EXPECT_EQ(launched.first().first().toStringList(), after);
}

TEST(SingleInstance, ALeftOverSocketIsReplaced) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath("instance");
    // What an instance that was killed leaves behind.
    QFile leftOver(path);
    ASSERT_TRUE(leftOver.open(QIODevice::WriteOnly));
    leftOver.close();
    SingleInstance next(path);
    EXPECT_TRUE(next.listen());
}

TEST(SingleInstance, TheLockDecidesWhichLaunchRuns) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath("instance");
    auto first = std::make_unique<SingleInstance>(path);
    EXPECT_EQ(first->lock(), SingleInstance::Lock::held);
    EXPECT_EQ(first->lock(), SingleInstance::Lock::held);
    SingleInstance second(path);
    EXPECT_EQ(second.lock(), SingleInstance::Lock::heldElsewhere);
    // Without the lock there is no listening either, socket file or not.
    EXPECT_FALSE(second.listen());
    first.reset();
    EXPECT_EQ(second.lock(), SingleInstance::Lock::held);
    EXPECT_TRUE(second.listen());

    // A link where the lock file belongs is no lock, and what it leads to stays as it was.
    QTemporaryDir other;
    const QString linked = other.filePath("instance");
    const QString target = folder.filePath("target");
    ASSERT_TRUE(QFile::link(target, SingleInstance::lockPath(linked)));
    SingleInstance third(linked);
    EXPECT_EQ(third.lock(), SingleInstance::Lock::unavailable);
    EXPECT_EQ(third.start({"https://a.test/x"}, std::chrono::milliseconds(0)),
              SingleInstance::Start::noLock);
    EXPECT_FALSE(QFile::exists(target));
}

// Starts a launch on a thread of its own while this thread, the holder's, runs the step and
// serves the socket.
SingleInstance::Start startFromAnotherThread(const QString& path, const QStringList& urls,
                                             std::chrono::milliseconds handOver,
                                             const std::function<void()>& meanwhile) {
    auto result = SingleInstance::Start::noLock;
    std::atomic<bool> done = false;
    std::thread launch([&] {
        result = SingleInstance(path).start(urls, handOver);
        done = true;
    });
    meanwhile();
    // Bounded: the hand-over time of the launch, and a guard.
    EXPECT_TRUE(QTest::qWaitFor([&] { return done.load(); }, 60000));
    launch.join();
    return result;
}

TEST(SingleInstance, ALaunchWaitsForTheHoldersSocketThenHandsOver) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath("instance");
    SingleInstance holder(path);
    ASSERT_EQ(holder.lock(), SingleInstance::Lock::held);
    QSignalSpy launched(&holder, &SingleInstance::launched);
    // The holder took the lock but listens only later: the launch keeps trying.
    const auto result =
        startFromAnotherThread(path, {"https://a.test/late"}, std::chrono::minutes(1), [&] {
            EXPECT_TRUE(holder.listen());
            EXPECT_TRUE(launched.wait(60000));
        });
    EXPECT_EQ(result, SingleInstance::Start::handedOver);
    ASSERT_EQ(launched.size(), 1);
    EXPECT_EQ(launched.first().first().toStringList(), QStringList{"https://a.test/late"});
}

TEST(SingleInstance, AHolderWithoutItsSocketIsUnreachableAndNeverReplaced) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath("instance");
    SingleInstance holder(path);
    ASSERT_EQ(holder.start({}), SingleInstance::Start::running);
    // A cleaned runtime folder: the socket file is gone, the holder still runs.
    ASSERT_TRUE(QFile::remove(path));
    SingleInstance later(path);
    EXPECT_EQ(later.start({"https://a.test/x"}, std::chrono::milliseconds(300)),
              SingleInstance::Start::unreachable);
    EXPECT_FALSE(QFile::exists(path));
}

// The launch time limit, on a clock of the test's own: a connection is closed once it has been
// open for the limit without a complete launch, and not a moment before.
TEST_F(SingleInstanceLaunch, AConnectionWithoutACompleteLaunchIsClosedAtTheTimeLimit) {
    using namespace std::chrono_literals;
    std::chrono::steady_clock::time_point now{};
    first.setClock([&now] { return now; });
    const auto connectAndWait = [&](QLocalSocket& socket) {
        socket.connectToServer(path);
        ASSERT_TRUE(socket.waitForConnected(10000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return first.openConnections() == 1; }, 10000));
    };

    // Just under the limit: still open, and what it completes then is a launch.
    QLocalSocket slow;
    connectAndWait(slow);
    slow.write("https://a.test/slow\n");
    slow.flush();
    now += SingleInstance::launchTimeLimit - 1ms;
    first.closeIdleConnections();
    EXPECT_EQ(first.openConnections(), 1);
    slow.write("\n");
    slow.flush();
    ASSERT_TRUE(launched.wait(10000));
    EXPECT_EQ(launched.takeFirst().first().toStringList(), QStringList{"https://a.test/slow"});
    EXPECT_EQ(first.openConnections(), 0);

    // At the limit: closed, and the half launch is no launch.
    QLocalSocket idle;
    connectAndWait(idle);
    idle.write("https://a.test/idle\n");
    idle.flush();
    QSignalSpy closed(&idle, &QLocalSocket::disconnected);
    now += SingleInstance::launchTimeLimit;
    first.closeIdleConnections();
    EXPECT_EQ(first.openConnections(), 0);
    EXPECT_TRUE(closed.wait(10000));
    EXPECT_TRUE(launched.isEmpty());
}

// The real program, offscreen, in folders of its own.
class ProgramLaunches : public test::ProgramFixture {
protected:
    std::filesystem::path temporary() const {
        return std::filesystem::path(home.filePath("cache").toStdString()) / "orvane" / "tmp";
    }
    static void touch(const std::filesystem::path& path) {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << "x";
    }
    static int running(const std::vector<std::unique_ptr<QProcess>>& programs) {
        return int(std::count_if(programs.begin(), programs.end(), [](const auto& program) {
            return program->state() != QProcess::NotRunning;
        }));
    }
};

TEST_F(ProgramLaunches, ASecondLaunchWhileTheSocketIsMissing_EndsAndKeepsTheRunningOnesFiles) {
    // The private temporary folder as an earlier run made it, with what that run left.
    std::filesystem::create_directories(temporary());
    ::chmod(temporary().c_str(), 0700);
    touch(temporary() / "left-by-an-earlier-run.pdf");
    QProcess& first = launch();
    // Up: listening, and its own clean-up done.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return QFile::exists(socket()) &&
                   !std::filesystem::exists(temporary() / "left-by-an-earlier-run.pdf");
        },
        60000));
    // A job of the running instance is writing its file; then the runtime folder is cleaned.
    touch(temporary() / "job" / "1.png");
    ASSERT_TRUE(QFile::remove(socket()));

    QProcess& second = launch({"orvane://message/send?message=x"});
    ASSERT_TRUE(second.waitForFinished(60000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 1);
    EXPECT_EQ(second.readAllStandardError().toStdString(),
              std::string(SingleInstance::unreachableMessage) + "\n");
    EXPECT_TRUE(std::filesystem::exists(temporary() / "job" / "1.png"));
    EXPECT_EQ(first.state(), QProcess::Running);
    EXPECT_FALSE(QFile::exists(socket()));
}

TEST_F(ProgramLaunches, TwoLaunchesStartedTogether_ExactlyOneStaysUp) {
    launch();
    launch();
    // The one without the lock hands over to the other and ends.
    ASSERT_TRUE(QTest::qWaitFor([&] { return running(programs) < 2; }, 60000));
    const auto ended = std::find_if(programs.begin(), programs.end(), [](const auto& program) {
        return program->state() == QProcess::NotRunning;
    });
    ASSERT_NE(ended, programs.end());
    EXPECT_EQ((*ended)->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ((*ended)->exitCode(), 0) << (*ended)->readAllStandardError().toStdString();
    EXPECT_EQ(running(programs), 1);
    // The one that stays is the instance: a third launch reaches it and ends.
    QProcess& third = launch();
    ASSERT_TRUE(third.waitForFinished(60000));
    EXPECT_EQ(third.exitCode(), 0);
    EXPECT_EQ(running(programs), 1);
}

}  // namespace
}  // namespace orvane
