#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include "platform/Workspace.h"
#include "support/ScopedEnvironment.h"

namespace orvane {
namespace {

// Runs the event loop until the condition holds. The bound only keeps a broken test from hanging.
bool waitFor(const std::function<bool()>& condition) {
    return QTest::qWaitFor(condition, 10000);
}

// A session bus of the test's own: a dbus-daemon (from the bootstrap's dbus-daemon package) that
// can start no services, so that only what the test registers answers on it.
class PrivateSessionBus {
public:
    PrivateSessionBus() {
        const QString config = m_folder.filePath("bus.conf");
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly)) {
            return;
        }
        file.write(QStringLiteral("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus "
                                  "Configuration 1.0//EN\" "
                                  "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">"
                                  "<busconfig><type>session</type>"
                                  "<listen>unix:path=%1</listen><auth>EXTERNAL</auth>"
                                  "<policy context=\"default\">"
                                  "<allow send_destination=\"*\" eavesdrop=\"true\"/>"
                                  "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy>"
                                  "</busconfig>")
                       .arg(m_folder.filePath("socket"))
                       .toUtf8());
        file.close();
        m_daemon.start("dbus-daemon", {"--config-file=" + config, "--nofork", "--print-address"});
        if (!m_daemon.waitForStarted(10000)) {
            return;
        }
        // The daemon prints its address once it listens.
        waitFor([this] { return m_daemon.canReadLine(); });
        m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    }
    ~PrivateSessionBus() {
        // Calls that are answered let go of their connection only once their watchers are gone;
        // a connection must be closed after its last holder.
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (const QString& name : m_connections) {
            QDBusConnection::disconnectFromBus(name);
        }
        m_daemon.terminate();
        m_daemon.waitForFinished(10000);
    }

    bool isRunning() const { return !m_address.isEmpty(); }
    // A connection of its own to the bus.
    QDBusConnection connect(const QString& name) {
        m_connections << name;
        return QDBusConnection::connectToBus(m_address, name);
    }

private:
    QTemporaryDir m_folder;
    QProcess m_daemon;
    QString m_address;
    QStringList m_connections;
};

// Stands in for a file manager: takes every call to its object, keeps it and answers it.
class FakeFileManager final : public QDBusVirtualObject {
public:
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        calls.push_back(message);
        connection.send(message.createReply());
        return true;
    }

    std::vector<QDBusMessage> calls;
};

// An xdg-open of our own first on the PATH, in place of the desktop: it adds each address it is
// given as a line of its record, then complains as the real one does on a desktop without a
// browser.
class FakeXdgOpen {
public:
    FakeXdgOpen() {
        QFile script(m_folder.filePath("xdg-open"));
        if (!script.open(QIODevice::WriteOnly)) {
            return;
        }
        script.write(QStringLiteral("#!/bin/sh\n"
                                    "out=$(readlink /proc/$$/fd/1)\n"
                                    "err=$(readlink /proc/$$/fd/2)\n"
                                    "printf '%s %s %s\\n' \"$1\" \"$out\" \"$err\" >> '%1'\n"
                                    "echo 'xdg-open: no method available' >&2\n"
                                    "exit 3\n")
                         .arg(record())
                         .toUtf8());
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        m_path = m_folder.path().toStdString() + ":" + std::getenv("PATH");
        m_searchPath.emplace("PATH", m_path.c_str());
    }

    // What it was given, a line each: the address, then where its output and errors went.
    QStringList lines() const {
        QFile file(record());
        if (!file.open(QIODevice::ReadOnly)) {
            return {};
        }
        return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    }

private:
    QString record() const { return m_folder.filePath("record"); }

    QTemporaryDir m_folder;
    std::string m_path;
    std::optional<test::ScopedEnvironment> m_searchPath;
};

const std::string kFile = "/home/someone/My Slides/joined 1.jpg";
const QString kFolderOpened = "file:///home/someone/My%20Slides /dev/null /dev/null";

class RevealFile : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(bus.isRunning()) << "install dbus-daemon"; }

    PrivateSessionBus bus;
    FakeXdgOpen opened;
};

TEST_F(RevealFile, AsksTheFileManagerToShowTheFileSelected) {
    FakeFileManager fileManager;
    QDBusConnection service = bus.connect("file-manager");
    ASSERT_TRUE(service.registerVirtualObject("/org/freedesktop/FileManager1", &fileManager));
    ASSERT_TRUE(service.registerService("org.freedesktop.FileManager1"));
    QDBusConnection application = bus.connect("application");
    platform::DesktopWorkspace workspace(application);

    EXPECT_TRUE(workspace.revealFile(kFile));

    ASSERT_TRUE(waitFor([&] { return !fileManager.calls.empty(); }));
    ASSERT_EQ(fileManager.calls.size(), 1u);
    const QDBusMessage& call = fileManager.calls[0];
    EXPECT_EQ(call.type(), QDBusMessage::MethodCallMessage);
    EXPECT_EQ(call.path(), "/org/freedesktop/FileManager1");
    EXPECT_EQ(call.interface(), "org.freedesktop.FileManager1");
    EXPECT_EQ(call.member(), "ShowItems");
    EXPECT_EQ(call.signature(), "ass");
    ASSERT_EQ(call.arguments().size(), 2);
    EXPECT_EQ(call.arguments()[0].toStringList(),
              QStringList{"file:///home/someone/My%20Slides/joined%201.jpg"});
    EXPECT_EQ(call.arguments()[1].toString(), "");

    // Once the answer is in (a later call's answer comes after it), the folder was not opened:
    // an address opened after that is the only one the desktop got.
    EXPECT_TRUE(application.interface()->isServiceRegistered("org.freedesktop.FileManager1"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(workspace.openUrl("https://library.test/after"));
    ASSERT_TRUE(waitFor([&] { return !opened.lines().isEmpty(); }));
    EXPECT_EQ(opened.lines(), QStringList{"https://library.test/after /dev/null /dev/null"});
}

TEST_F(RevealFile, OpensTheFolderWhenNoFileManagerAnswers) {
    platform::DesktopWorkspace workspace(bus.connect("application"));

    EXPECT_TRUE(workspace.revealFile(kFile));

    ASSERT_TRUE(waitFor([&] { return !opened.lines().isEmpty(); }));
    EXPECT_EQ(opened.lines(), QStringList{kFolderOpened});
}

TEST_F(RevealFile, OpensTheFolderWithoutASessionBus) {
    const QDBusConnection none = QDBusConnection::connectToBus(
        QStringLiteral("unix:path=") + QTemporaryDir().path() + "/no-bus", "no-bus");
    ASSERT_FALSE(none.isConnected());
    platform::DesktopWorkspace workspace(none);

    workspace.revealFile(kFile);

    ASSERT_TRUE(waitFor([&] { return !opened.lines().isEmpty(); }));
    EXPECT_EQ(opened.lines(), QStringList{kFolderOpened});
    QDBusConnection::disconnectFromBus("no-bus");
}

TEST(DesktopWorkspaceOpen, HandsTheUrlToXdgOpenWithItsOutputThrownAway) {
    FakeXdgOpen opened;
    platform::DesktopWorkspace workspace;

    EXPECT_TRUE(workspace.openUrl("https://library.test/a%20b?x=1"));

    ASSERT_TRUE(waitFor([&] { return !opened.lines().isEmpty(); }));
    EXPECT_EQ(opened.lines(), QStringList{"https://library.test/a%20b?x=1 /dev/null /dev/null"});
}

TEST(DesktopWorkspaceOpen, AnAddressThatIsNotOneOpensNothing) {
    platform::DesktopWorkspace workspace;
    EXPECT_FALSE(workspace.openUrl("http://exa mple.test/"));
}

}  // namespace
}  // namespace orvane

