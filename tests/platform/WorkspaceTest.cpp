#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include "platform/Services.h"
#include "platform/Workspace.h"
#include "support/PrivateSessionBus.h"
#include "support/ScopedEnvironment.h"
#include "support/ScriptedDialogs.h"

namespace orvane {
namespace {

// Runs the event loop until the condition holds. The bound only keeps a broken test from hanging.
bool waitFor(const std::function<bool()>& condition) {
    return QTest::qWaitFor(condition, 10000);
}

using test::PrivateSessionBus;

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
// given as a line of its record, then, unless told to succeed, complains and fails as the real one
// does on a desktop without a browser.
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
                                    "printf '%s\\n' $$ >> '%2'\n"
                                    "[ -e '%3' ] && exit 0\n"
                                    "echo 'xdg-open: no method available' >&2\n"
                                    "exit 3\n")
                         .arg(record(), m_folder.filePath("pids"), m_folder.filePath("succeed"))
                         .toUtf8());
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        m_path = m_folder.path().toStdString() + ":" + std::getenv("PATH");
        m_searchPath.emplace("PATH", m_path.c_str());
    }

    // From now on it opens what it is given.
    void succeed() {
        QFile marker(m_folder.filePath("succeed"));
        marker.open(QIODevice::WriteOnly);
    }

    // What it was given, a line each: the address, then where its output and errors went.
    QStringList lines() const { return readLines(record()); }

    // Waits until the given number of runs was recorded and every run has exited, so that its
    // exit is seen before that of any run started later.
    bool waitForRuns(qsizetype count) const {
        return waitFor([&] {
            const QStringList pids = readLines(m_folder.filePath("pids"));
            if (pids.size() < count) {
                return false;
            }
            for (const QString& pid : pids) {
                // Gone, or a zombie that only waits to be collected.
                QFile stat("/proc/" + pid + "/stat");
                if (stat.open(QIODevice::ReadOnly) && !stat.readAll().contains(") Z ")) {
                    return false;
                }
            }
            return true;
        });
    }

private:
    static QStringList readLines(const QString& path) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            return {};
        }
        return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    }
    QString record() const { return m_folder.filePath("record"); }

    QTemporaryDir m_folder;
    std::string m_path;
    std::optional<test::ScopedEnvironment> m_searchPath;
};

// Takes the alerts the workspace shows.
class AlertsFixture : public ::testing::Test {
protected:
    std::vector<test::ScriptedDialogs::ShownAlert> alerts() const { return dialogs.shownAlerts(); }

    test::ScriptedDialogs dialogs;
    platform::ScopedServices services{{.dialogs = &dialogs}};
};

const std::string kFile = "/home/someone/My Slides/joined 1.jpg";
const QString kFolderOpened = "file:///home/someone/My%20Slides /dev/null /dev/null";
// A file and folder whose names are not UTF-8: the URLs carry their very bytes.
const std::string kRawFile = "/home/someone/sub\xe9/bad\xff\xfe name.png";
const QString kRawFileUrl = "file:///home/someone/sub%E9/bad%FF%FE%20name.png";
const QString kRawFolderOpened = "file:///home/someone/sub%E9 /dev/null /dev/null";

const std::string kNotShownTitle = "The file could not be shown in its folder";
std::string pathMessage(const std::string& path) {
    return "No program on this system opened it. To open it yourself, copy its path:\n" + path;
}

// Stands in for a file manager that fails every call.
class FailingFileManager final : public QDBusVirtualObject {
public:
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        ++calls;
        connection.send(message.createErrorReply(QDBusError::Failed, "no window to show it in"));
        return true;
    }

    int calls = 0;
};

class RevealFile : public AlertsFixture {
protected:
    void SetUp() override {
        ASSERT_TRUE(bus.isRunning()) << "install dbus-daemon";
        opened.succeed();
    }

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

    const std::vector<std::pair<std::string, QString>> files{
        {kFile, "file:///home/someone/My%20Slides/joined%201.jpg"},
        {kRawFile, kRawFileUrl},
    };
    for (const auto& [file, url] : files) {
        fileManager.calls.clear();
        EXPECT_TRUE(workspace.revealFile(file));

        ASSERT_TRUE(waitFor([&] { return !fileManager.calls.empty(); }));
        ASSERT_EQ(fileManager.calls.size(), 1u);
        const QDBusMessage& call = fileManager.calls[0];
        EXPECT_EQ(call.type(), QDBusMessage::MethodCallMessage);
        EXPECT_EQ(call.path(), "/org/freedesktop/FileManager1");
        EXPECT_EQ(call.interface(), "org.freedesktop.FileManager1");
        EXPECT_EQ(call.member(), "ShowItems");
        EXPECT_EQ(call.signature(), "ass");
        ASSERT_EQ(call.arguments().size(), 2);
        EXPECT_EQ(call.arguments()[0].toStringList(), QStringList{url});
        EXPECT_EQ(call.arguments()[1].toString(), "");
    }

    // Once the answers are in (a later call's answer comes after them), the folder was not
    // opened: an address opened after that is the only one the desktop got.
    EXPECT_TRUE(application.interface()->isServiceRegistered("org.freedesktop.FileManager1"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(workspace.openUrl("https://library.test/after"));
    ASSERT_TRUE(waitFor([&] { return !opened.lines().isEmpty(); }));
    EXPECT_EQ(opened.lines(), QStringList{"https://library.test/after /dev/null /dev/null"});
    EXPECT_TRUE(alerts().empty());
}

TEST_F(RevealFile, OpensTheFolderWhenNoFileManagerAnswers) {
    platform::DesktopWorkspace workspace(bus.connect("application"));

    EXPECT_TRUE(workspace.revealFile(kFile));
    ASSERT_TRUE(waitFor([&] { return opened.lines().size() == 1; }));
    EXPECT_TRUE(workspace.revealFile(kRawFile));
    ASSERT_TRUE(waitFor([&] { return opened.lines().size() == 2; }));

    EXPECT_EQ(opened.lines(), (QStringList{kFolderOpened, kRawFolderOpened}));
}

TEST_F(RevealFile, OpensTheFolderWhenTheFileManagerFails) {
    FailingFileManager fileManager;
    QDBusConnection service = bus.connect("file-manager");
    ASSERT_TRUE(service.registerVirtualObject("/org/freedesktop/FileManager1", &fileManager));
    ASSERT_TRUE(service.registerService("org.freedesktop.FileManager1"));
    platform::DesktopWorkspace workspace(bus.connect("application"));

    EXPECT_TRUE(workspace.revealFile(kFile));

    ASSERT_TRUE(waitFor([&] { return !opened.lines().isEmpty(); }));
    EXPECT_EQ(fileManager.calls, 1);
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

// The file manager fails and so does the desktop's opener: one alert, with the file's path.
TEST_F(RevealFile, WhenNothingShowsTheFileOneAlertGivesItsPath) {
    FailingFileManager fileManager;
    QDBusConnection service = bus.connect("file-manager");
    ASSERT_TRUE(service.registerVirtualObject("/org/freedesktop/FileManager1", &fileManager));
    ASSERT_TRUE(service.registerService("org.freedesktop.FileManager1"));
    platform::DesktopWorkspace workspace(bus.connect("application"));
    FakeXdgOpen failing;

    EXPECT_TRUE(workspace.revealFile(kFile));

    ASSERT_TRUE(waitFor([&] { return !alerts().empty(); }));
    EXPECT_EQ(failing.lines(), QStringList{kFolderOpened});
    EXPECT_EQ(
        alerts(),
        (std::vector<test::ScriptedDialogs::ShownAlert>{{kNotShownTitle, pathMessage(kFile)}}));
}

class DesktopWorkspaceOpen : public AlertsFixture {};

TEST_F(DesktopWorkspaceOpen, HandsTheUrlToXdgOpenWithItsOutputThrownAway) {
    FakeXdgOpen opened;
    opened.succeed();
    platform::DesktopWorkspace workspace;

    EXPECT_TRUE(workspace.openUrl("https://library.test/a%20b?x=1"));
    ASSERT_TRUE(waitFor([&] { return opened.lines().size() == 1; }));
    EXPECT_TRUE(workspace.openFile(kRawFile));
    ASSERT_TRUE(waitFor([&] { return opened.lines().size() == 2; }));

    EXPECT_EQ(opened.lines(), (QStringList{"https://library.test/a%20b?x=1 /dev/null /dev/null",
                                           kRawFileUrl + " /dev/null /dev/null"}));
    EXPECT_TRUE(opened.waitForRuns(2));

    // What opened shows no alert: the alert of an open started after both ended is the only one.
    FakeXdgOpen failing;
    EXPECT_TRUE(workspace.openUrl("https://library.test/later"));
    ASSERT_TRUE(waitFor([&] { return !alerts().empty(); }));
    ASSERT_EQ(alerts().size(), 1u);
    EXPECT_NE(alerts()[0].message.find("https://library.test/later"), std::string::npos);
}

// Each open that nothing took shows one alert with what was to be opened, for the user to copy.
TEST_F(DesktopWorkspaceOpen, WhatNothingOpensIsShownInOneAlert) {
    struct Case {
        const char* name;
        std::function<bool(platform::Workspace&)> open;
        bool answer;
        bool ranXdgOpen;
        test::ScriptedDialogs::ShownAlert alert;
    };
    const std::string addressMessage =
        "No program on this system opened it. To open it yourself, copy the address:\n";
    const std::string logFile = "/home/someone/.cache/orvane/orvane.log";
    const std::vector<Case> cases{
        {"an address",
         [](auto& workspace) { return workspace.openUrl("https://help.test/tools?a=1"); },
         true,
         true,
         {"The address could not be opened", addressMessage + "https://help.test/tools?a=1"}},
        {"a file",
         [&](auto& workspace) { return workspace.openFile(logFile); },
         true,
         true,
         {"The file could not be opened", pathMessage(logFile)}},
        {"no address at all",
         [](auto& workspace) { return workspace.openUrl("http://exa mple.test/"); },
         false,
         false,
         {"The address could not be opened", addressMessage + "http://exa mple.test/"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::ScriptedDialogs shown;
        platform::ScopedServices scope({.dialogs = &shown});
        FakeXdgOpen failing;
        platform::DesktopWorkspace workspace;

        EXPECT_EQ(c.open(workspace), c.answer);

        ASSERT_TRUE(waitFor([&] { return !shown.shownAlerts().empty(); }));
        EXPECT_EQ(failing.lines().size(), c.ranXdgOpen ? 1 : 0);
        ASSERT_TRUE(failing.waitForRuns(c.ranXdgOpen ? 1 : 0));
        EXPECT_EQ(shown.shownAlerts(), std::vector<test::ScriptedDialogs::ShownAlert>{c.alert});
    }
}

}  // namespace
}  // namespace orvane
