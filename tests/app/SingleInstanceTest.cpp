#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <thread>

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include "app/ProgramFixture.h"
#include "app/SingleInstance.h"
#include "support/LogCapture.h"
#include "support/ScopedEnvironment.h"
#include "support/VirtualDesktop.h"
#include "support/standin/StandIn.h"

namespace orvane {
namespace {

// Runs the step with the effective ids of another user, then goes back: what it makes is that
// user's, and a socket it listens on carries that user's id. Only the effective ids change: the
// process has threads, so a forked child could not safely run Qt.
constexpr uid_t kOtherUser = 65534;

void asOtherUser(const std::function<void()>& step) {
    ASSERT_EQ(::setegid(kOtherUser), 0);
    ASSERT_EQ(::seteuid(kOtherUser), 0);
    step();
    ASSERT_EQ(::seteuid(0), 0);
    ASSERT_EQ(::setegid(0), 0);
}

void chownTo(const QString& path, uid_t user) {
    ASSERT_EQ(::lchown(QFile::encodeName(path).constData(), user, user), 0) << path.toStdString();
}

// Another user's program at a socket path: it holds the lock beside it and listens, and keeps
// what reaches it.
class OtherUsersInstance {
public:
    explicit OtherUsersInstance(const QString& path) {
        asOtherUser([&] {
            m_lock = ::open(QFile::encodeName(SingleInstance::lockPath(path)).constData(),
                            O_RDWR | O_CREAT | O_CLOEXEC, 0644);
            m_listening = m_server.listen(path);
        });
        EXPECT_TRUE(m_listening) << m_server.errorString().toStdString();
        EXPECT_EQ(::flock(m_lock, LOCK_EX | LOCK_NB), 0);
    }
    ~OtherUsersInstance() { ::close(m_lock); }

    // What each connection made so far sent, once it was closed.
    QList<QByteArray> received() {
        QList<QByteArray> result;
        while (m_server.waitForNewConnection(0) || m_server.hasPendingConnections()) {
            while (QLocalSocket* socket = m_server.nextPendingConnection()) {
                QByteArray sent;
                while (socket->waitForReadyRead(10000)) {
                    sent += socket->readAll();
                }
                result.append(sent + socket->readAll());
                delete socket;
            }
        }
        return result;
    }

private:
    QLocalServer m_server;
    int m_lock = -1;
    bool m_listening = false;
};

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
    std::jthread launch([&] { taken = SingleInstance(path).forwardToRunning(urls); });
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

// What another user's program listening at the socket would get, with the lock held beside it:
// a launch connects, finds by the kernel's word that the listener is not this user's, and hands
// it nothing, and start says so at once.
TEST(SingleInstance, AListenerOfAnotherUserIsSentNothing) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs a second user";
    }
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    chownTo(folder.path(), kOtherUser);
    const QString path = folder.filePath("instance");
    OtherUsersInstance theirs(path);
    SingleInstance launch(path);
    const QStringList urls{"orvane://message/send?message=secret-token"};

    EXPECT_FALSE(launch.isRunning());
    EXPECT_FALSE(launch.forwardToRunning(urls));
    EXPECT_EQ(launch.start(urls, std::chrono::minutes(1)), SingleInstance::Start::foreign);
    // Each of the three reached the listener, and none sent a byte.
    EXPECT_EQ(theirs.received(), QList<QByteArray>(3));
}

// Without a folder of the user's own in the caches folder, closed to others' changes and reached
// without a link, for the lock and the socket, there is no socket path: a launch takes no lock,
// sends nothing and ends. The runtime folder plays no part.
TEST(SingleInstance, OnlyAPrivateFolderOfTheUsersHoldsTheLockAndTheSocket) {
    struct Case {
        const char* name;
        // Lays out "orvane" in the caches folder.
        std::function<void(const QDir& caches, const QDir& elsewhere)> arrange;
        bool usable;
        bool needsRoot = false;
    };
    const std::vector<Case> cases{
        {"missing: made", [](const QDir&, const QDir&) {}, true},
        {"the user's own and private",
         [](const QDir& caches, const QDir&) {
             ASSERT_TRUE(caches.mkdir("orvane"));
             ::chmod(QFile::encodeName(caches.filePath("orvane")).constData(), 0700);
         },
         true},
        {"the user's own, others may look in: closed to them",
         [](const QDir& caches, const QDir&) {
             ASSERT_TRUE(caches.mkdir("orvane"));
             ::chmod(QFile::encodeName(caches.filePath("orvane")).constData(), 0755);
         },
         true},
        {"the user's own, open to all",
         [](const QDir& caches, const QDir&) {
             ASSERT_TRUE(caches.mkdir("orvane"));
             ::chmod(QFile::encodeName(caches.filePath("orvane")).constData(), 0777);
         },
         false},
        {"a link to a private folder of the user's",
         [](const QDir& caches, const QDir& elsewhere) {
             ASSERT_TRUE(elsewhere.mkdir("orvane"));
             ::chmod(QFile::encodeName(elsewhere.filePath("orvane")).constData(), 0700);
             ASSERT_TRUE(QFile::link(elsewhere.filePath("orvane"), caches.filePath("orvane")));
         },
         false},
        {"another user's, private",
         [](const QDir& caches, const QDir&) {
             ASSERT_TRUE(caches.mkdir("orvane"));
             ::chmod(QFile::encodeName(caches.filePath("orvane")).constData(), 0700);
             chownTo(caches.filePath("orvane"), kOtherUser);
         },
         false, true},
        {"another user's, open to all",
         [](const QDir& caches, const QDir&) {
             ASSERT_TRUE(caches.mkdir("orvane"));
             ::chmod(QFile::encodeName(caches.filePath("orvane")).constData(), 0777);
             chownTo(caches.filePath("orvane"), kOtherUser);
         },
         false, true},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        if (test.needsRoot && ::geteuid() != 0) {
            continue;
        }
        QTemporaryDir caches;
        QTemporaryDir elsewhere;
        ASSERT_TRUE(caches.isValid() && elsewhere.isValid());
        test::ScopedEnvironment cachesHome("XDG_CACHE_HOME", caches.path().toUtf8().constData());
        test.arrange(QDir(caches.path()), QDir(elsewhere.path()));
        const QString folder = caches.filePath("orvane");
        struct stat before {};
        ::lstat(QFile::encodeName(folder).constData(), &before);

        const QString path = SingleInstance::socketPath();
        if (test.usable) {
            EXPECT_EQ(path, folder + "/instance");
            struct stat info {};
            ASSERT_EQ(::lstat(QFile::encodeName(folder).constData(), &info), 0);
            EXPECT_TRUE(S_ISDIR(info.st_mode));
            EXPECT_EQ(info.st_mode & 0777, 0700u);
            continue;
        }
        EXPECT_TRUE(path.isEmpty()) << path.toStdString();
        SingleInstance launch(path);
        EXPECT_EQ(launch.start({"orvane://message/send?message=secret-token"}),
                  SingleInstance::Start::noFolder);
        // Nothing made or changed, here or where a link leads.
        struct stat after {};
        ASSERT_EQ(::lstat(QFile::encodeName(folder).constData(), &after), 0);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_uid, before.st_uid);
        EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System |
                                         QDir::Hidden),
                  QStringList());
        EXPECT_FALSE(QFile::exists(".lock"));
    }
}

// Launches from a desktop session, from another session and from ssh, su or cron (no runtime
// folder) meet at one socket and lock, beside the user's caches; none of them makes the toolkit's
// stand-in runtime folder in the shared temporary folder.
TEST(SingleInstance, TheSocketAndTheLockAreTheSameWhateverTheRuntimeFolder) {
    QTemporaryDir caches;
    QTemporaryDir shared;
    QTemporaryDir run;
    ASSERT_TRUE(caches.isValid() && shared.isValid() && run.isValid());
    test::ScopedEnvironment cachesHome("XDG_CACHE_HOME", caches.path().toUtf8().constData());
    test::ScopedEnvironment temporary("TMPDIR", shared.path().toUtf8().constData());
    const std::vector<std::optional<QByteArray>> runtimes{std::nullopt, run.path().toUtf8(),
                                                          "/nonexistent/run"};
    for (const auto& runtime : runtimes) {
        SCOPED_TRACE(runtime.value_or("none").toStdString());
        test::ScopedEnvironment runtimeFolder("XDG_RUNTIME_DIR",
                                              runtime ? runtime->constData() : nullptr);
        const QString path = SingleInstance::socketPath();
        EXPECT_EQ(path, caches.filePath("orvane/instance"));
        EXPECT_EQ(SingleInstance::lockPath(path), caches.filePath("orvane/instance.lock"));
    }
    EXPECT_EQ(QDir(shared.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList());
    EXPECT_EQ(QDir(run.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

// A folder where the socket belongs: the holder runs without its socket and says why in the log;
// a later launch cannot reach it and says so.
TEST(SingleInstance, AFolderAtTheSocketPath_TheHolderLogsWhyItCannotListen) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath("instance");
    ASSERT_TRUE(QDir(folder.path()).mkpath("instance/kept"));
    test::LogCapture log;
    SingleInstance holder(path);
    EXPECT_EQ(holder.start({}), SingleInstance::Start::running);
    const auto messages = log.messages();
    ASSERT_EQ(messages.size(), 1u);
    const std::string prefix =
        "fail to listen at the instance socket: " + path.toStdString() + " (";
    EXPECT_TRUE(messages[0].starts_with(prefix) && messages[0].ends_with(")") &&
                messages[0].size() > prefix.size() + 1)
        << messages[0];

    SingleInstance later(path);
    EXPECT_EQ(later.start({"https://a.test/x"}, std::chrono::milliseconds(300)),
              SingleInstance::Start::unreachable);
    EXPECT_TRUE(QFileInfo(folder.filePath("instance/kept")).isDir());
}

// Starts a launch on a thread of its own while this thread, the holder's, runs the step and
// serves the socket.
SingleInstance::Start startFromAnotherThread(
    const QString& path, const QStringList& urls, std::chrono::milliseconds handOver,
    const std::function<void()>& meanwhile,
    std::chrono::milliseconds answer = SingleInstance::answerTime) {
    auto result = SingleInstance::Start::noLock;
    std::atomic<bool> done = false;
    // A thread of Qt's, as a launch that ends up listening needs one.
    std::unique_ptr<QThread> launch(QThread::create([&] {
        result = SingleInstance(path).start(urls, handOver, answer);
        done = true;
    }));
    launch->start();
    meanwhile();
    // Bounded: the hand-over time of the launch, and a guard.
    EXPECT_TRUE(QTest::qWaitFor([&] { return done.load(); }, 60000));
    launch->wait();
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
    // Completed, and confirmed without waiting for the answer.
    slow.write("\n\x06");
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

// What a launch does after the running instance read it decides whether it is acted on: only one
// that confirms once it has read the answer is, once; one that went before the answer, or read it
// and went without confirming, never is.
TEST_F(SingleInstanceLaunch, OnlyALaunchConfirmedAfterTheAnswerIsActedOn) {
    struct Case {
        const char* name;
        bool readsAnswer;
        bool confirms;
    };
    const std::vector<Case> cases{{"gone before the answer", false, false},
                                  {"gone after the answer, unconfirmed", true, false},
                                  {"confirmed after the answer", true, true}};
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        const QString url = QStringLiteral("https://a.test/") + test.name;
        QLocalSocket launch;
        launch.connectToServer(path);
        ASSERT_TRUE(launch.waitForConnected(10000));
        launch.write(url.toUtf8() + "\n\n");
        launch.flush();
        if (test.readsAnswer) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return launch.bytesAvailable() > 0; }, 10000));
            EXPECT_EQ(launch.read(1), QByteArray("\x06"));
            EXPECT_TRUE(launched.isEmpty());
        }
        if (test.confirms) {
            launch.write("\x06");
            launch.flush();
        }
        launch.abort();
        // A later launch: the holder has dealt with this one before it.
        EXPECT_TRUE(SingleInstance(path).forwardToRunning({"https://a.test/later"}));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return !launched.isEmpty() && launched.last().first().toStringList() ==
                                                  QStringList{"https://a.test/later"};
            },
            10000));
        QList<QStringList> acted;
        for (const auto& arguments : launched) {
            acted.append(arguments.first().toStringList());
        }
        launched.clear();
        QList<QStringList> expected;
        if (test.confirms) {
            expected.append(QStringList{url});
        }
        expected.append(QStringList{"https://a.test/later"});
        EXPECT_EQ(acted, expected);
        EXPECT_TRUE(QTest::qWaitFor([&] { return first.openConnections() == 0; }, 10000));
    }
}

// A launch that gave up waiting for the answer (the holder was busy meanwhile) is told it was not
// taken, and the holder, once it reads it, drops it; retried, it is acted on once.
TEST_F(SingleInstanceLaunch, ALaunchThatGaveUpWaitingIsNotActedOn_ItsRetryIsActedOnOnce) {
    auto result = SingleInstance::Start::running;
    // The holder's thread waits here, without serving its socket, while the launch waits.
    std::jthread gaveUp([&] {
        result = SingleInstance(path).start({"https://a.test/again"}, std::chrono::minutes(1),
                                            std::chrono::milliseconds(200));
    });
    gaveUp.join();
    EXPECT_EQ(result, SingleInstance::Start::notTaken);

    result = startFromAnotherThread(path, {"https://a.test/again"}, std::chrono::minutes(1),
                                    [&] { EXPECT_TRUE(launched.wait(60000)); });
    EXPECT_EQ(result, SingleInstance::Start::handedOver);
    ASSERT_EQ(launched.size(), 1);
    EXPECT_EQ(launched.first().first().toStringList(), QStringList{"https://a.test/again"});
    EXPECT_TRUE(QTest::qWaitFor([&] { return first.openConnections() == 0; }, 10000));
    EXPECT_EQ(launched.size(), 1);
}

// The confirmation has the launch time limit from the answer, on a clock of the test's own: just
// under it, it still counts; at it, the connection is closed and the launch is not acted on.
TEST_F(SingleInstanceLaunch, AConfirmationCountsUntilTheTimeLimitAfterTheAnswer) {
    using namespace std::chrono_literals;
    std::chrono::steady_clock::time_point now{};
    first.setClock([&now] { return now; });
    struct Case {
        const char* name;
        std::chrono::milliseconds waited;
        bool actedOn;
    };
    const std::vector<Case> cases{
        {"just under the limit", SingleInstance::launchTimeLimit - 1ms, true},
        {"at the limit", SingleInstance::launchTimeLimit, false}};
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        // Most of the limit spent before the launch completes: the confirmation's time starts at
        // the answer.
        QLocalSocket launch;
        launch.connectToServer(path);
        ASSERT_TRUE(launch.waitForConnected(10000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return first.openConnections() == 1; }, 10000));
        now += SingleInstance::launchTimeLimit - 1ms;
        launch.write("https://a.test/confirmed\n\n");
        launch.flush();
        ASSERT_TRUE(QTest::qWaitFor([&] { return launch.bytesAvailable() > 0; }, 10000));
        EXPECT_EQ(launch.read(1), QByteArray("\x06"));
        now += test.waited;
        first.closeIdleConnections();
        EXPECT_EQ(first.openConnections(), test.actedOn ? 1 : 0);
        launch.write("\x06");
        launch.flush();
        if (test.actedOn) {
            ASSERT_TRUE(launched.wait(10000));
            EXPECT_EQ(launched.takeFirst().first().toStringList(),
                      QStringList{"https://a.test/confirmed"});
        } else {
            // Forgotten already: what comes now reaches nobody.
            EXPECT_TRUE(launched.isEmpty());
        }
        launch.abort();
        EXPECT_TRUE(QTest::qWaitFor([&] { return first.openConnections() == 0; }, 10000));
    }
}

// URLs that make a launch of exactly that many bytes: each on its line, and the empty line after
// them; the last one is the given one, the others as long as each other and at most `longest`.
QStringList urlsOfLaunchSize(qint64 bytes, qint64 longest, const QString& last) {
    const qint64 left = bytes - 1 - (last.toUtf8().size() + 1);
    const qint64 count = (left + longest) / (longest + 1);
    const QString start = "https://a.test/";
    QStringList urls;
    for (qint64 i = 0; i < count; ++i) {
        // With its line end.
        const qint64 size = left / count + (i < left % count ? 1 : 0);
        urls.append(start + QString(int(size - 1 - start.size()), QLatin1Char('a')));
    }
    urls.append(last);
    return urls;
}

// The limit as the launch sees it: just under it the whole launch is handed over, however many
// URLs make it; at it the launch sends nothing and says so.
TEST(SingleInstance, ALaunchUnderTheSizeLimitIsHandedOverWhole_OneAtItIsNotSent) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath("instance");
    SingleInstance holder(path);
    ASSERT_TRUE(holder.listen());
    QSignalSpy launched(&holder, &SingleInstance::launched);
    const QString last = "orvane://message/send?message=last";
    const auto under = SingleInstance::maxLaunchBytes - 1;
    for (const auto& urls :
         {urlsOfLaunchSize(under, under, last), urlsOfLaunchSize(under, 1000, last)}) {
        SCOPED_TRACE(urls.size());
        ASSERT_TRUE(SingleInstance::fitsOneLaunch(urls));
        const auto result = startFromAnotherThread(path, urls, std::chrono::minutes(1),
                                                   [&] { EXPECT_TRUE(launched.wait(60000)); });
        EXPECT_EQ(result, SingleInstance::Start::handedOver);
        ASSERT_EQ(launched.size(), 1);
        EXPECT_EQ(launched.takeFirst().first().toStringList(), urls);
    }

    // At the limit: refused before a connection is made, so the holder hears of nothing.
    for (const auto& urls :
         {urlsOfLaunchSize(under + 1, under, last), urlsOfLaunchSize(under + 1, 1000, last)}) {
        SCOPED_TRACE(urls.size());
        EXPECT_FALSE(SingleInstance::fitsOneLaunch(urls));
        EXPECT_FALSE(SingleInstance(path).forwardToRunning(urls));
        EXPECT_EQ(SingleInstance(path).start(urls, std::chrono::minutes(1)),
                  SingleInstance::Start::tooLarge);
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(holder.openConnections(), 0);
    // A small launch after them is the next one the holder hears.
    const auto result = startFromAnotherThread(path, {last}, std::chrono::minutes(1),
                                               [&] { EXPECT_TRUE(launched.wait(60000)); });
    EXPECT_EQ(result, SingleInstance::Start::handedOver);
    ASSERT_EQ(launched.size(), 1);
    EXPECT_EQ(launched.first().first().toStringList(), QStringList{last});
}

// A listener that holds the lock but drops what it is sent, or never answers: the launch is not
// counted as handed over.
TEST(SingleInstance, ALaunchTheHolderDoesNotConfirmIsNotHandedOver) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath("instance");
    SingleInstance holder(path);
    ASSERT_EQ(holder.lock(), SingleInstance::Lock::held);
    QLocalServer listener;
    ASSERT_TRUE(listener.listen(path));
    const QStringList urls{"https://a.test/dropped"};

    // Reads the whole launch, then closes without a word.
    QByteArray read;
    auto result = startFromAnotherThread(path, urls, std::chrono::minutes(1), [&] {
        ASSERT_TRUE(listener.waitForNewConnection(60000));
        std::unique_ptr<QLocalSocket> socket(listener.nextPendingConnection());
        while (!read.endsWith("\n\n") && socket->waitForReadyRead(60000)) {
            read += socket->readAll();
        }
        socket->abort();
    });
    EXPECT_EQ(read, "https://a.test/dropped\n\n");
    EXPECT_EQ(result, SingleInstance::Start::notTaken);

    // Keeps the connection open and says nothing: the launch gives up after its answer time.
    std::unique_ptr<QLocalSocket> silent;
    result = startFromAnotherThread(
        path, urls, std::chrono::minutes(1),
        [&] {
            ASSERT_TRUE(listener.waitForNewConnection(60000));
            silent.reset(listener.nextPendingConnection());
        },
        std::chrono::milliseconds(200));
    EXPECT_EQ(result, SingleInstance::Start::notTaken);
}

// The holder ends while a launch waits for its answer: it stops taking launches, closes the
// connection unanswered, and keeps its locks until its process has gone. The launch, never acted
// on, waits for that and runs.
TEST(SingleInstance, ALaunchTheHolderClosedAsItEnded_WaitsForItToGoAndRuns) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath("instance");
    auto holder = std::make_unique<SingleInstance>(path);
    ASSERT_EQ(holder->lock(), SingleInstance::Lock::held);
    // The holder's socket, whose last connections it does not serve as it ends.
    QLocalServer listener;
    ASSERT_TRUE(listener.listen(path));
    QByteArray read;
    const auto result =
        startFromAnotherThread(path, {"https://a.test/late"}, std::chrono::minutes(1), [&] {
            ASSERT_TRUE(listener.waitForNewConnection(60000));
            std::unique_ptr<QLocalSocket> socket(listener.nextPendingConnection());
            while (!read.endsWith("\n\n") && socket->waitForReadyRead(60000)) {
                read += socket->readAll();
            }
            holder->stopListening();
            socket->abort();
            listener.close();
            // Its process has gone, and its locks with it.
            holder.reset();
        });
    EXPECT_EQ(read, "https://a.test/late\n\n");
    EXPECT_EQ(result, SingleInstance::Start::running);
}

// What a launch makes of a run that ended, by what holds the lock: while the ending run holds it
// the launch waits, then says so, having sent nothing; the word of an ended run counts for
// nothing once it has gone, whether nothing holds the lock since or a later run that does not
// listen (which the launch cannot reach, as ever).
TEST(SingleInstance, ALaunchWaitsForAnEndingRunOnlyWhileThatRunHoldsTheLock) {
    using namespace std::chrono_literals;
    struct Case {
        const char* name;
        // Sets up what holds the lock at the path; answers what must stay for the launch.
        std::function<std::vector<std::unique_ptr<SingleInstance>>(const QString& path)> arrange;
        SingleInstance::Start expected;
    };
    const auto ended = [](const QString& path) {
        auto run = std::make_unique<SingleInstance>(path);
        EXPECT_EQ(run->start({}), SingleInstance::Start::running);
        run->stopListening();
        return run;
    };
    std::vector<Case> cases;
    cases.push_back({"ending, and not gone",
                     [&](const QString& path) {
                         std::vector<std::unique_ptr<SingleInstance>> held;
                         held.push_back(ended(path));
                         return held;
                     },
                     SingleInstance::Start::ending});
    cases.push_back({"ended and gone",
                     [&](const QString& path) {
                         ended(path);
                         return std::vector<std::unique_ptr<SingleInstance>>{};
                     },
                     SingleInstance::Start::running});
    cases.push_back({"ended and gone, then a run that does not listen",
                     [&](const QString& path) {
                         ended(path);
                         std::vector<std::unique_ptr<SingleInstance>> held;
                         held.push_back(std::make_unique<SingleInstance>(path));
                         EXPECT_EQ(held.back()->lock(), SingleInstance::Lock::held);
                         return held;
                     },
                     SingleInstance::Start::unreachable});
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        const QString path = folder.filePath("instance");
        const auto held = test.arrange(path);
        SingleInstance launch(path);
        EXPECT_EQ(launch.start({"https://a.test/x"}, 300ms, SingleInstance::answerTime, 300ms),
                  test.expected);
        EXPECT_EQ(QFile::exists(path), test.expected == SingleInstance::Start::running);
    }
}

// A lock file that is another name of some other file (a hard link) is no file of the program's to
// write: a run holds it as its lock, but writes nothing into it, neither as it starts nor as it
// ends.
TEST(SingleInstance, ALockFileThatIsAnotherNameOfAFile_IsNeverWritten) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath("instance");
    const QString notes = folder.filePath("notes.txt");
    {
        QFile file(notes);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("kept as it was\n");
    }
    ASSERT_EQ(::link(QFile::encodeName(notes).constData(),
                     QFile::encodeName(SingleInstance::lockPath(path)).constData()),
              0);
    {
        SingleInstance run(path);
        ASSERT_EQ(run.start({}), SingleInstance::Start::running);
        run.stopListening();
    }
    QFile file(notes);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "kept as it was\n");
}

// A caches folder so deep that the socket's path is too long for a socket address: the holder
// still listens there, and a launch still reaches it.
TEST(SingleInstance, ASocketPathTooLongForASocketAddressIsStillListenedAndReached) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString deep = folder.filePath(QString(60, QLatin1Char('d')) + "/" +
                                         QString(60, QLatin1Char('e')) + "/orvane");
    ASSERT_TRUE(QDir().mkpath(deep));
    const QString path = deep + "/instance";
    ASSERT_GT(QFile::encodeName(path).size(), 108);
    SingleInstance holder(path);
    ASSERT_EQ(holder.start({}), SingleInstance::Start::running);
    EXPECT_TRUE(QFileInfo(path).exists());
    QSignalSpy launched(&holder, &SingleInstance::launched);
    const auto result =
        startFromAnotherThread(path, {"https://a.test/deep"}, std::chrono::minutes(1),
                               [&] { EXPECT_TRUE(launched.wait(60000)); });
    EXPECT_EQ(result, SingleInstance::Start::handedOver);
    ASSERT_EQ(launched.size(), 1);
    EXPECT_EQ(launched.first().first().toStringList(), QStringList{"https://a.test/deep"});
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

// With no runtime folder of the user's (a co-user took the one the toolkit falls back to), the
// socket would lie in the caches folder, here a shared sticky one where the co-user's program
// holds the lock and listens. Whatever the folder "orvane" there is, when it is not the user's own
// and closed, the launch sends nothing anywhere and ends with its line.
TEST_F(ProgramLaunches, NoPrivateFolderForTheSocket_NothingIsSentAndTheLaunchEnds) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs a second user";
    }
    // The co-user must reach the shared folder.
    ::chmod(QFile::encodeName(home.path()).constData(), 0755);
    QDir root(home.path());
    ASSERT_TRUE(root.mkpath("tmp"));
    const passwd* user = ::getpwuid(::geteuid());
    ASSERT_NE(user, nullptr);
    const QString fallback = root.filePath(QStringLiteral("tmp/runtime-") + user->pw_name);
    ASSERT_TRUE(root.mkpath(fallback));
    chownTo(fallback, kOtherUser);
    environment.remove("XDG_RUNTIME_DIR");
    environment.insert("TMPDIR", root.filePath("tmp"));

    struct Case {
        const char* name;
        // Lays out "orvane" in the shared caches folder; answers the folder the co-user listens in.
        std::function<QString(const QDir& shared)> arrange;
    };
    const std::vector<Case> cases{
        {"the co-user's folder, open to all",
         [](const QDir& shared) {
             shared.mkdir("orvane");
             ::chmod(QFile::encodeName(shared.filePath("orvane")).constData(), 0777);
             chownTo(shared.filePath("orvane"), kOtherUser);
             return shared.filePath("orvane");
         }},
        {"the user's own folder, open to all",
         [](const QDir& shared) {
             shared.mkdir("orvane");
             ::chmod(QFile::encodeName(shared.filePath("orvane")).constData(), 0777);
             return shared.filePath("orvane");
         }},
        {"a link to the co-user's folder",
         [](const QDir& shared) {
             shared.mkdir("theirs");
             ::chmod(QFile::encodeName(shared.filePath("theirs")).constData(), 0777);
             chownTo(shared.filePath("theirs"), kOtherUser);
             QFile::link(shared.filePath("theirs"), shared.filePath("orvane"));
             return shared.filePath("theirs");
         }},
    };
    int round = 0;
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        const QString sharedPath = root.filePath(QStringLiteral("shared%1").arg(round++));
        ASSERT_TRUE(root.mkpath(sharedPath));
        ::chmod(QFile::encodeName(sharedPath).constData(), 01777);
        environment.insert("XDG_CACHE_HOME", sharedPath);
        const QString folder = test.arrange(QDir(sharedPath));
        struct stat before {};
        ASSERT_EQ(::lstat(QFile::encodeName(sharedPath + "/orvane").constData(), &before), 0);
        OtherUsersInstance theirs(folder + "/instance");

        QProcess& program = launch({"orvane://message/send?message=secret-token"});
        ASSERT_TRUE(program.waitForFinished(60000));
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 1);
        // One line: the folder, why, and what to do.
        const std::string said = program.readAllStandardError().toStdString();
        const std::string start = "orvane: cannot use " +
                                  QFile::encodeName(sharedPath).toStdString() +
                                  "/orvane for its instance lock and socket: ";
        EXPECT_TRUE(said.starts_with(start) && said.ends_with("; nothing was done\n") &&
                    std::count(said.begin(), said.end(), '\n') == 1)
            << said;
        EXPECT_EQ(theirs.received(), QList<QByteArray>());
        struct stat after {};
        ASSERT_EQ(::lstat(QFile::encodeName(sharedPath + "/orvane").constData(), &after), 0);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_uid, before.st_uid);
    }
}

// A folder where the socket belongs: the program runs and its log says why it does not listen;
// a later launch ends with its line.
TEST_F(ProgramLaunches, AFolderAtTheSocketPath_IsLoggedAndLaterLaunchesSaySo) {
    ASSERT_TRUE(QDir().mkpath(socket() + "/kept"));
    ::chmod(QFile::encodeName(home.filePath("cache/orvane")).constData(), 0700);
    QProcess& first = launch();
    const std::string line =
        "fail to listen at the instance socket: " + socket().toStdString() + " (";
    const std::filesystem::path log =
        std::filesystem::path(home.filePath("cache").toStdString()) / "orvane" / "orvane.log";
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            std::ifstream file(log);
            const std::string text(std::istreambuf_iterator<char>(file), {});
            return text.find(line) != std::string::npos;
        },
        60000));

    QProcess& second = launch({"orvane://message/send?message=x"});
    ASSERT_TRUE(second.waitForFinished(60000));
    EXPECT_EQ(second.exitCode(), 1);
    EXPECT_EQ(second.readAllStandardError().toStdString(),
              std::string(SingleInstance::unreachableMessage) + "\n");
    EXPECT_EQ(first.state(), QProcess::Running);
}

// The lock is where the data is: launches given another runtime folder, or none (from ssh, su or
// cron), reach the running instance, never run beside it, and leave its temporary files alone;
// and none of them, the running one included, makes the toolkit's stand-in runtime folder in the
// shared temporary folder.
TEST_F(ProgramLaunches, LaunchesWithAnotherOrNoRuntimeFolder_ReachTheOneRunningInstance) {
    QDir root(home.path());
    ASSERT_TRUE(root.mkpath("tmp") && root.mkpath("run2"));
    ::chmod(QFile::encodeName(root.filePath("run2")).constData(), 0700);
    environment.insert("TMPDIR", root.filePath("tmp"));
    const QString sessionRuntime = environment.value("XDG_RUNTIME_DIR");
    // The private temporary folder as an earlier run left it.
    std::filesystem::create_directories(temporary());
    ::chmod(temporary().c_str(), 0700);
    touch(temporary() / "left-by-an-earlier-run.pdf");
    // Started from a shell without a runtime folder.
    environment.remove("XDG_RUNTIME_DIR");
    QProcess& first = launch();
    // Up: listening, and its own clean-up done.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return QFile::exists(socket()) &&
                   !std::filesystem::exists(temporary() / "left-by-an-earlier-run.pdf");
        },
        60000));
    // A job of the running instance is writing its file.
    touch(temporary() / "job" / "1.png");
    const QString signedOut = "orvane://message/send?message=%7B%22event%22%3A%22signedOut%22%7D";

    struct Case {
        const char* name;
        std::optional<QString> runtime;
    };
    const std::vector<Case> cases{{"the session's runtime folder", sessionRuntime},
                                  {"another runtime folder", root.filePath("run2")},
                                  {"no runtime folder", std::nullopt}};
    std::size_t handedOver = 0;
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        environment.remove("XDG_RUNTIME_DIR");
        if (test.runtime) {
            environment.insert("XDG_RUNTIME_DIR", *test.runtime);
        }
        QProcess& later = launch({signedOut});
        ASSERT_TRUE(later.waitForFinished(60000));
        EXPECT_EQ(later.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(later.exitCode(), 0) << later.readAllStandardError().toStdString();
        // The running instance took the URL: it signs out.
        ++handedOver;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return service.requestsTo("/v7/user/logout").size() >= handedOver; }, 60000));
        EXPECT_TRUE(std::filesystem::exists(temporary() / "job" / "1.png"));
        EXPECT_EQ(first.state(), QProcess::Running);
        EXPECT_EQ(running(programs), 1);
    }

    // The holder cannot be reached (its socket went): a launch without a runtime folder says so
    // and ends, and removes nothing.
    ASSERT_TRUE(QFile::remove(socket()));
    environment.remove("XDG_RUNTIME_DIR");
    QProcess& unreachable = launch({signedOut});
    ASSERT_TRUE(unreachable.waitForFinished(60000));
    EXPECT_EQ(unreachable.exitCode(), 1);
    EXPECT_EQ(unreachable.readAllStandardError().toStdString(),
              std::string(SingleInstance::unreachableMessage) + "\n");
    EXPECT_TRUE(std::filesystem::exists(temporary() / "job" / "1.png"));
    EXPECT_EQ(first.state(), QProcess::Running);
    EXPECT_EQ(running(programs), 1);
    EXPECT_EQ(QDir(root.filePath("tmp"))
                  .entryList({"runtime-*"}, QDir::AllEntries | QDir::Hidden | QDir::System),
              QStringList());
}

// URLs the running instance would drop are not handed over: the launch says so and ends with
// status 1. The heaviest launch it takes, many long URLs just under the limit, arrives whole (its
// last URL, which signs out, is acted on).
TEST_F(ProgramLaunches, ALaunchWhoseUrlsAreTooMuch_SaysSo_TheHeaviestOneThatFitsIsHandedOver) {
    QProcess& first = launch();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(socket()); }, 60000));
    const QString signedOut = "orvane://message/send?message=%7B%22event%22%3A%22signedOut%22%7D";
    const auto limit = SingleInstance::maxLaunchBytes;
    const QString filler = "https://a.test/" + QString(120000 - 15, QLatin1Char('a'));
    const std::vector<std::pair<const char*, QStringList>> tooMuch{
        {"nine URLs of 120 KB", QStringList(9, filler) << signedOut},
        {"one byte over", urlsOfLaunchSize(limit, 120000, signedOut)},
    };
    for (const auto& [name, urls] : tooMuch) {
        SCOPED_TRACE(name);
        QProcess& later = launch(urls);
        ASSERT_TRUE(later.waitForFinished(60000));
        EXPECT_EQ(later.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(later.exitCode(), 1);
        EXPECT_EQ(later.readAllStandardError().toStdString(),
                  std::string(SingleInstance::tooLargeMessage) + "\n");
        EXPECT_EQ(first.state(), QProcess::Running);
    }

    QProcess& heaviest = launch(urlsOfLaunchSize(limit - 1, 120000, signedOut));
    ASSERT_TRUE(heaviest.waitForFinished(60000));
    EXPECT_EQ(heaviest.exitCode(), 0) << heaviest.readAllStandardError().toStdString();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !service.requestsTo("/v7/user/logout").empty(); }, 60000));
    // Only the launch that fitted signed out.
    EXPECT_EQ(service.requestsTo("/v7/user/logout").size(), 1u);
    EXPECT_EQ(running(programs), 1);
}

// The running instance stopped: a launch waits for its answer, gives up and says so. When the
// instance goes on it reads that launch but never acts on it (it would sign out); a launch after it
// is acted on exactly once.
TEST_F(ProgramLaunches, ALaunchSaidNotTakenWhileTheInstanceWasStopped_IsNeverCarriedOut) {
    QProcess& first = launch();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(socket()); }, 60000));
    const QString signedOut = "orvane://message/send?message=%7B%22event%22%3A%22signedOut%22%7D";
    ASSERT_EQ(::kill(pid_t(first.processId()), SIGSTOP), 0);
    QProcess& unanswered = launch({signedOut});
    ASSERT_TRUE(unanswered.waitForFinished(60000));
    EXPECT_EQ(unanswered.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(unanswered.exitCode(), 1);
    EXPECT_EQ(unanswered.readAllStandardError().toStdString(),
              std::string(SingleInstance::notTakenMessage) + "\n");
    ASSERT_EQ(::kill(pid_t(first.processId()), SIGCONT), 0);

    QProcess& later = launch({signedOut});
    ASSERT_TRUE(later.waitForFinished(60000));
    EXPECT_EQ(later.exitCode(), 0) << later.readAllStandardError().toStdString();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !service.requestsTo("/v7/user/logout").empty(); }, 60000));
    // The instance read the unanswered launch before the later one.
    EXPECT_EQ(service.requestsTo("/v7/user/logout").size(), 1u);
    EXPECT_EQ(first.state(), QProcess::Running);
}

// Two launches that share one of the folders the program writes, the others apart: they never run
// at once. Sharing the caches folder, the later one hands over to the running one; sharing only
// the settings, the pages' storage or the response cache's folder (in the documents folder of the
// home), it says why it cannot and ends. Sharing none, both run.
TEST_F(ProgramLaunches, LaunchesSharingAnyFolderTheProgramWrites_NeverRunAtOnce) {
    QProcess& first = launch();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(socket()); }, 60000));
    const QString signedOut = "orvane://message/send?message=%7B%22event%22%3A%22signedOut%22%7D";
    const QProcessEnvironment shared = environment;
    const std::vector<const char*> folders{"XDG_CACHE_HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME",
                                           "HOME"};

    struct Case {
        const char* name;
        // The variable left as the running program has it; the others get folders of their own.
        const char* kept;
        int status;
        std::string message;
    };
    // The line names the folder the two would share.
    const auto inUse = [&](const char* variable, const char* folder) {
        return SingleInstance::inUseMessage(
                   QFile::encodeName(shared.value(variable) + folder).toStdString()) +
               "\n";
    };
    const std::vector<Case> cases{
        {"the caches folder", "XDG_CACHE_HOME", 0, ""},
        {"the settings folder", "XDG_CONFIG_HOME", 1, inUse("XDG_CONFIG_HOME", "/orvane")},
        {"the pages' storage folder", "XDG_DATA_HOME", 1, inUse("XDG_DATA_HOME", "/Orvane")},
        {"the response cache's folder", "HOME", 1, inUse("HOME", "/Documents/Orvane.Cache")},
    };
    int round = 0;
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        environment = shared;
        for (const char* name : folders) {
            if (std::string_view(name) != test.kept) {
                const QString own = home.filePath(QStringLiteral("apart%1/").arg(round) + name);
                ASSERT_TRUE(QDir().mkpath(own));
                environment.insert(name, own);
            }
        }
        ++round;
        QProcess& later = launch({signedOut});
        ASSERT_TRUE(later.waitForFinished(60000));
        EXPECT_EQ(later.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(later.exitCode(), test.status);
        EXPECT_EQ(later.readAllStandardError().toStdString(), test.message);
        EXPECT_EQ(first.state(), QProcess::Running);
        EXPECT_EQ(running(programs), 1);
    }
    // Only the launch that shared the caches folder was handed over: the running one signed out.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !service.requestsTo("/v7/user/logout").empty(); }, 60000));

    // Nothing in common with the first: a second program runs beside it, here with one folder for
    // its home, caches, settings and pages' storage (so that two of its locks are one file).
    environment = shared;
    ASSERT_TRUE(QDir().mkpath(home.filePath("alone")));
    for (const char* name : folders) {
        environment.insert(name, home.filePath("alone"));
    }
    QProcess& alone = launch();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return QFile::exists(home.filePath("alone/orvane/instance")); }, 60000));
    EXPECT_EQ(alone.state(), QProcess::Running);
    EXPECT_EQ(running(programs), 2);
    EXPECT_EQ(service.requestsTo("/v7/user/logout").size(), 1u);
}

// Two runs apart in every other folder (caches, data, home, runtime) whose settings folders are
// one folder: through a link in each (a dotfiles folder linked in), as a folder made beforehand
// that others may change (mode 0775, its group not the user's own), as a plain folder, as a folder
// whose settings lock cannot be taken (a folder or a link at its name). They never both write one
// settings file: the later launch says why it cannot run and ends where the settings lock is taken
// (the link's target for a link); where the folder cannot hold the settings, or the lock cannot be
// taken, both run and each keeps its settings for the run only, which its log says once, naming
// the folder or the lock. Sharing nothing, both run and each writes its own settings.
TEST_F(ProgramLaunches, RunsThatWouldWriteOneSettingsFile_NeverRunAtOnce) {
    namespace fs = std::filesystem;
    struct Case {
        const char* name;
        // Makes what the case starts from in its folder; answers the two runs' settings homes
        // ("XDG_CONFIG_HOME").
        std::function<std::array<fs::path, 2>(const fs::path&)> make;
        bool laterEnds;
        // Whether a settings file is written in "orvane" of the settings homes.
        bool written;
        // What the log names as the reason it is not, in the first run's settings home.
        std::string refused = "";
        // The folder the later launch's line names.
        std::string shared = "";
    };
    const std::vector<Case> cases{
        {"a link to one folder in each",
         [](const fs::path& at) {
             fs::create_directories(at / "dotfiles" / "orvane");
             ::chmod((at / "dotfiles" / "orvane").c_str(), 0755);
             for (const char* name : {"one", "two"}) {
                 fs::create_directories(at / name);
                 fs::create_directory_symlink(at / "dotfiles" / "orvane", at / name / "orvane");
             }
             return std::array<fs::path, 2>{at / "one", at / "two"};
         },
         true, true, "", "../dotfiles/orvane"},
        {"one folder made with mode 0775, its group another's",
         [](const fs::path& at) {
             fs::create_directories(at / "shared" / "orvane");
             // A group of others: the user's own private group would be the user's alone.
             if (::lchown((at / "shared" / "orvane").c_str(), uid_t(-1), kOtherUser) == 0) {
                 ::chmod((at / "shared" / "orvane").c_str(), 0775);
             } else {
                 ::chmod((at / "shared" / "orvane").c_str(), 0777);
             }
             return std::array<fs::path, 2>{at / "shared", at / "shared"};
         },
         false, false, "orvane"},
        {"one plain folder",
         [](const fs::path& at) {
             fs::create_directories(at / "shared");
             return std::array<fs::path, 2>{at / "shared", at / "shared"};
         },
         true, true, "", "orvane"},
        {"one folder whose settings lock is a folder",
         [](const fs::path& at) {
             fs::create_directories(at / "shared" / "orvane" / "instance.lock");
             return std::array<fs::path, 2>{at / "shared", at / "shared"};
         },
         false, false, "orvane/instance.lock"},
        {"one folder whose settings lock is a link",
         [](const fs::path& at) {
             fs::create_directories(at / "shared" / "orvane");
             fs::create_directories(at / "dotfiles");
             std::ofstream(at / "dotfiles" / "instance.lock") << "";
             fs::create_symlink(at / "dotfiles" / "instance.lock",
                                at / "shared" / "orvane" / "instance.lock");
             return std::array<fs::path, 2>{at / "shared", at / "shared"};
         },
         false, false, "orvane/instance.lock"},
        {"nothing shared",
         [](const fs::path& at) {
             fs::create_directories(at / "one");
             fs::create_directories(at / "two");
             return std::array<fs::path, 2>{at / "one", at / "two"};
         },
         false, true},
    };
    const QProcessEnvironment base = environment;
    // A run asks for the library's buttons just after its first change of the settings (the
    // session it was given).
    const auto startedUp = [&] { return service.requestsTo("/v7/ribbon/library/buttons").size(); };
    const auto logOf = [](const fs::path& caches) {
        std::ifstream file(caches / "orvane" / "orvane.log");
        return std::string(std::istreambuf_iterator<char>(file), {});
    };
    int round = 0;
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        const fs::path at = home.filePath(QStringLiteral("case%1").arg(round++)).toStdString();
        const auto settingsHomes = test.make(at);
        service.clearRequests();
        std::array<QProcess*, 2> runs{};
        std::array<fs::path, 2> caches;
        for (std::size_t i = 0; i < 2; ++i) {
            const fs::path own = at / ("run" + std::to_string(i));
            caches[i] = own / "cache";
            for (const char* sub : {"cache", "data", "home", "run"}) {
                fs::create_directories(own / sub);
            }
            ::chmod((own / "run").c_str(), 0700);
            environment = base;
            environment.insert("XDG_CACHE_HOME", QString::fromStdString(caches[i].string()));
            environment.insert("XDG_DATA_HOME", QString::fromStdString((own / "data").string()));
            environment.insert("HOME", QString::fromStdString((own / "home").string()));
            environment.insert("XDG_RUNTIME_DIR", QString::fromStdString((own / "run").string()));
            environment.insert("XDG_CONFIG_HOME",
                               QString::fromStdString(settingsHomes[i].string()));
            runs[i] = &launch();
            // The later launch is made once the first changed its settings.
            ASSERT_TRUE(QTest::qWaitFor(
                [&] { return startedUp() > i || runs[i]->state() == QProcess::NotRunning; },
                120000));
        }
        QProcess& first = *runs[0];
        QProcess& later = *runs[1];
        EXPECT_EQ(first.state(), QProcess::Running);
        if (test.laterEnds) {
            EXPECT_EQ(later.state(), QProcess::NotRunning);
            EXPECT_EQ(later.exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(later.exitCode(), 1);
            EXPECT_EQ(
                later.readAllStandardError().toStdString(),
                SingleInstance::inUseMessage((settingsHomes[0] / test.shared).lexically_normal()) +
                    "\n");
        } else {
            EXPECT_EQ(later.state(), QProcess::Running);
        }
        // One line names what cannot hold the settings, and why.
        const std::string runOnly = "fail to use the settings folder: ";
        const std::string named = runOnly + (settingsHomes[0] / test.refused).string() + ": ";
        const std::string runOnlyEnd = " (settings are kept for this run only)";
        for (std::size_t i = 0; i < 2; ++i) {
            EXPECT_EQ(fs::exists(settingsHomes[i] / "orvane" / "settings.json"), test.written) << i;
            if (!test.laterEnds || i == 0) {
                const std::string log = logOf(caches[i]);
                std::size_t said = 0;
                for (auto found = log.find(runOnly); found != std::string::npos;
                     found = log.find(runOnly, found + 1)) {
                    ++said;
                    const std::string line = log.substr(found, log.find('\n', found) - found);
                    EXPECT_TRUE(line.starts_with(named) && line.ends_with(runOnlyEnd)) << line;
                }
                EXPECT_EQ(said, test.written ? 0u : 1u) << i;
            }
        }
        if (fs::is_symlink(settingsHomes[0] / "orvane")) {
            // Locked and written where the link leads, the links left as they are.
            EXPECT_TRUE(fs::exists(at / "dotfiles" / "orvane" / "instance.lock"));
            EXPECT_TRUE(fs::exists(at / "dotfiles" / "orvane" / "settings.json"));
            EXPECT_TRUE(fs::is_symlink(settingsHomes[1] / "orvane"));
        }
        for (QProcess* run : runs) {
            run->kill();
            run->waitForFinished(30000);
        }
    }
}

// The program through the shell, with variables set to bytes that need not be UTF-8 (a launcher's
// own environment would make them text).
QProcess& launchWithBytes(const QProcessEnvironment& environment,
                          std::vector<std::unique_ptr<QProcess>>& programs,
                          const std::vector<std::pair<QByteArray, QByteArray>>& variables,
                          const QStringList& arguments = {}) {
    QString script;
    for (const auto& [name, value] : variables) {
        QString escaped;
        for (const char byte : value) {
            escaped += QStringLiteral("\\%1").arg(uint(uchar(byte)), 3, 8, QLatin1Char('0'));
        }
        script += "export " + QString::fromLatin1(name) + "=\"$(printf '" + escaped + "')\"; ";
    }
    script += "exec \"$0\" \"$@\"";
    programs.push_back(std::make_unique<QProcess>());
    QProcess& program = *programs.back();
    program.setProcessEnvironment(environment);
    program.start("/bin/sh",
                  QStringList{"-c", script, QStringLiteral(ORVANE_EXECUTABLE)} + arguments);
    EXPECT_TRUE(program.waitForStarted(30000));
    return program;
}

// The paths below the folder whose names hold U+FFFD (EF BF BD in UTF-8), which a byte that is no
// UTF-8 becomes when a name is read as text.
std::vector<std::string> namesReadBackAsOthers(const std::filesystem::path& folder) {
    std::vector<std::string> found;
    std::error_code error;
    for (std::filesystem::recursive_directory_iterator entry(
             folder, std::filesystem::directory_options::skip_permission_denied, error);
         !error && entry != std::filesystem::recursive_directory_iterator();
         entry.increment(error)) {
        if (entry->path().filename().string().find("\xef\xbf\xbd") != std::string::npos) {
            found.push_back(entry->path().string());
        }
    }
    return found;
}

// Whether the graphics library has kept a shader it compiled in its cache folder: something was
// drawn with OpenGL.
bool holdsCompiledShaders(const std::filesystem::path& folder) {
    std::error_code error;
    for (std::filesystem::recursive_directory_iterator entry(folder, error);
         !error && entry != std::filesystem::recursive_directory_iterator();
         entry.increment(error)) {
        if (entry->is_regular_file(error) && entry->path().filename() != "index") {
            return true;
        }
    }
    return false;
}

// A home, or a caches folder, whose name is Latin-1 (no UTF-8): the program starts, a later launch
// reaches it, and every folder it makes or opens is under the real name, none under another, also
// where Qt draws with OpenGL and would keep the shaders it compiled among its caches (on an X
// display).
TEST_F(ProgramLaunches, AFolderNameThatIsNoUtf8_TheProgramRunsAndWritesUnderTheRealName) {
    const QByteArray root = QFile::encodeName(home.path());
    const QByteArray latin = root + "/h\xe9";
    ASSERT_EQ(::mkdir(latin.constData(), 0700), 0);
    // Removed by its bytes: the temporary home's own removal reads names as UTF-8 and would leave
    // this one, and all below it, on the machine.
    const struct RemovedAtEnd {
        std::filesystem::path path;
        ~RemovedAtEnd() {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    } latinFolder{latin.toStdString()};
    const QString signedOut = "orvane://message/send?message=%7B%22event%22%3A%22signedOut%22%7D";

    struct Case {
        const char* name;
        std::vector<std::pair<QByteArray, QByteArray>> variables;
        // Where each folder must lie, by its bytes.
        QByteArray caches, config, data, documents;
    };
    const std::vector<Case> cases{
        {"the home",
         {{"HOME", latin}},
         latin + "/.cache",
         latin + "/.config",
         latin + "/.local/share",
         latin + "/Documents"},
        {"the caches folder",
         {{"XDG_CACHE_HOME", latin + "/caches"}},
         latin + "/caches",
         root + "/config",
         root + "/data",
         root + "/Documents"},
    };
    struct Platform {
        const char* name;
        std::map<QString, QString> variables;
        // Where the graphics library keeps what it compiled, when the program draws with OpenGL.
        std::optional<std::filesystem::path> shaders;
    };
    std::vector<Platform> platforms{{"offscreen", {{"QT_QPA_PLATFORM", "offscreen"}}, {}}};
    std::string noDesktop;
    const auto desktop = test::VirtualDesktop::start(noDesktop);
    if (desktop) {
        // Told to draw with OpenGL, as it does on a graphics card: on Xvfb, whose OpenGL draws on
        // the processor, the program would draw its windows without it.
        platforms.push_back({"an X display",
                             {{"QT_QPA_PLATFORM", "xcb"},
                              {"DISPLAY", QString::fromStdString(desktop->display())},
                              {"QSG_RHI_BACKEND", "opengl"}},
                             root.toStdString() + "/shaders"});
    }
    std::size_t handedOver = 0;
    for (const auto& platform : platforms) {
        for (const auto& test : cases) {
            SCOPED_TRACE(std::string(test.name) + ", " + platform.name);
            const QProcessEnvironment kept = environment;
            for (const auto& [name, value] : test.variables) {
                environment.remove(QString::fromLatin1(name));
            }
            if (test.variables.front().first == "HOME") {
                environment.remove("XDG_CACHE_HOME");
                environment.remove("XDG_CONFIG_HOME");
                environment.remove("XDG_DATA_HOME");
            }
            environment.remove("WAYLAND_DISPLAY");
            for (const auto& [name, value] : platform.variables) {
                environment.insert(name, value);
            }
            // A folder of each run's own, so that what an earlier run compiled is not taken for
            // this one's drawing.
            const std::optional<std::filesystem::path> shaders =
                platform.shaders ? std::optional(*platform.shaders / test.name) : std::nullopt;
            if (shaders) {
                // The graphics library makes a folder of its own in it, not the folder itself.
                std::filesystem::create_directories(*shaders);
                environment.insert("MESA_SHADER_CACHE_DIR", QString::fromStdString(*shaders));
            }
            const auto exists = [](const QByteArray& path) {
                struct stat info {};
                return ::lstat(path.constData(), &info) == 0;
            };
            QProcess& first = launchWithBytes(environment, programs, test.variables);
            // Up with its pages: the library's storage is made; and it has drawn, where it draws
            // with OpenGL.
            ASSERT_TRUE(QTest::qWaitFor(
                [&] {
                    return (exists(test.caches + "/orvane/instance") &&
                            exists(test.data + "/Orvane/QtWebEngine/Pages") &&
                            (!shaders || holdsCompiledShaders(*shaders))) ||
                           first.state() == QProcess::NotRunning;
                },
                120000));
            ASSERT_EQ(first.state(), QProcess::Running)
                << first.readAllStandardError().toStdString();
            QProcess& later = launchWithBytes(environment, programs, test.variables, {signedOut});
            ASSERT_TRUE(later.waitForFinished(60000));
            EXPECT_EQ(later.exitCode(), 0) << later.readAllStandardError().toStdString();
            ++handedOver;
            EXPECT_TRUE(QTest::qWaitFor(
                [&] { return service.requestsTo("/v7/user/logout").size() >= handedOver; }, 60000));
            EXPECT_EQ(first.state(), QProcess::Running);
            for (const QByteArray& path :
                 {test.caches + "/orvane/instance.lock", test.caches + "/orvane/orvane.log",
                  test.caches + "/orvane/Pages", test.config + "/orvane/settings.json",
                  test.config + "/orvane/instance.lock", test.data + "/Orvane/instance.lock",
                  test.documents + "/Orvane.Cache/instance.lock"}) {
                EXPECT_TRUE(exists(path)) << path.toStdString();
            }
            // Nothing under the name the Latin-1 byte would get as text.
            std::vector<std::string> names;
            if (DIR* listing = ::opendir(root.constData())) {
                while (const dirent* entry = ::readdir(listing)) {
                    if (entry->d_name[0] == 'h') {
                        names.emplace_back(entry->d_name);
                    }
                }
                ::closedir(listing);
            }
            EXPECT_EQ(names, std::vector<std::string>{"h\xe9"});
            EXPECT_EQ(namesReadBackAsOthers(root.toStdString()), std::vector<std::string>{});
            first.kill();
            first.waitForFinished(30000);
            environment = kept;
        }
    }
    if (!desktop) {
        GTEST_SKIP() << "run offscreen only, not on an X display: " << noDesktop;
    }
}

}  // namespace
}  // namespace orvane
