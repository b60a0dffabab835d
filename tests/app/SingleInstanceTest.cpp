#include <gtest/gtest.h>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "app/SingleInstance.h"

namespace orvane {
namespace {

TEST(SingleInstance, ALaterLaunchHandsItsUrlsToTheRunningOne) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath("instance");

    SingleInstance first(path);
    EXPECT_FALSE(first.forwardToRunning({"orvane://message/send?message=x"}));
    ASSERT_TRUE(first.listen());

    QSignalSpy received(&first, &SingleInstance::urlsReceived);
    SingleInstance second(path);
    const QStringList urls{"orvane://message/send?message=%7B%7D", "https://a.test/b"};
    EXPECT_TRUE(second.forwardToRunning(urls));
    ASSERT_TRUE(received.wait(10000));
    EXPECT_EQ(received.first().first().toStringList(), urls);

    // A launch without URLs is taken too, and reports nothing.
    EXPECT_TRUE(second.forwardToRunning({}));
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
