#include <functional>
#include <thread>

#include <gtest/gtest.h>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "app/SingleInstance.h"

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
    EXPECT_TRUE(forwardFromAnotherThread(path, {under}, [&] { EXPECT_TRUE(launched.wait(10000)); }));
    ASSERT_EQ(launched.size(), 1);
    EXPECT_EQ(launched.takeFirst().first().toStringList(), QStringList{under});

    const QString at(int(SingleInstance::maxLaunchBytes) - 2, QLatin1Char('b'));
    const QStringList after{"https://a.test/after"};
    forwardFromAnotherThread(path, {at}, [&] {
        // A later small launch arrives; the one at the limit never does.
        EXPECT_TRUE(forwardFromAnotherThread(path, after, [&] { EXPECT_TRUE(launched.wait(10000)); }));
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

}  // namespace
}  // namespace orvane
