#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include "platform/QtMessages.h"
#include "support/LogCapture.h"

namespace orvane::platform {
namespace {

Q_LOGGING_CATEGORY(engineCategory, "qt.webenginecontext")
Q_LOGGING_CATEGORY(pageCategory, "js")

std::vector<std::string> g_shown;

void record(QtMsgType, const QMessageLogContext&, const QString& message) {
    g_shown.push_back(message.toStdString());
}

// Sets the variable, or unsets it where the value is null, as qgetenv gives for one unset.
void putOrUnset(const char* name, const QByteArray& value) {
    if (value.isNull()) {
        qunsetenv(name);
    } else {
        qputenv(name, value);
    }
}

// Puts the recorder where the terminal's handler would be, then the filter (or not) in front.
class QtMessages : public ::testing::Test {
protected:
    void install(bool debug) {
        const QtMessageHandler replaced = qInstallMessageHandler(record);
        if (m_before == nullptr) {
            m_before = replaced;
        }
        quietQtMessages(debug);
    }
    ~QtMessages() override {
        qInstallMessageHandler(m_before);
        QLoggingCategory::setFilterRules(QString());
        g_shown.clear();
    }
    void sayEverything() {
        qCInfo(engineCategory) << "context dump";
        qCDebug(engineCategory) << "engine debug";
        qInfo() << "Sandboxing disabled by user.";
        qWarning() << "QStandardPaths: XDG_RUNTIME_DIR not set";
        qCWarning(pageCategory) << "page warning";
        qCCritical(pageCategory) << "page error";
        qCritical() << "a critical failure";
    }

private:
    QtMessageHandler m_before = nullptr;
};

// Nothing of Qt's reaches the terminal as Qt writes it: its critical messages become lines of the
// application's log, named by their category; the rest is dropped.
TEST_F(QtMessages, ANormalRunShowsNoneOfQtsMessages_CriticalOnesBecomeLogLines) {
    test::LogCapture log;
    install(false);
    sayEverything();
    EXPECT_EQ(g_shown, std::vector<std::string>{});
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(
        std::regex_match(lines[0], std::regex(R"(ERROR Qt\.default:\d+ - a critical failure)")))
        << lines[0];
}

// The web engine writes to the terminal itself: it is told to keep all but its fatal errors off,
// ahead of what the user gave it (a level of their own still wins), and only once.
TEST_F(QtMessages, TheWebEngineIsToldToLogNothingBelowAFatalError) {
    const QByteArray before = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    struct Case {
        const char* name;
        bool debug;
        std::optional<QByteArray> given;
        QByteArray flags;
    };
    const QByteArray sandbox = qgetenv("QTWEBENGINE_DISABLE_SANDBOX");
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    const std::vector<Case> cases{
        {"none given", false, std::nullopt, "--log-level=3"},
        {"the user's own", false, "--disable-gpu --log-level=0",
         "--log-level=3 --disable-gpu --log-level=0"},
        {"the debug switch", true, "--disable-gpu", "--disable-gpu"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        putOrUnset("QTWEBENGINE_CHROMIUM_FLAGS", c.given.value_or(QByteArray()));
        install(c.debug);
        install(c.debug);
        EXPECT_EQ(qgetenv("QTWEBENGINE_CHROMIUM_FLAGS"), c.flags);
    }

    // Root with the engine's sandbox on: the engine refuses to start, and its own line says why.
    qunsetenv("QTWEBENGINE_DISABLE_SANDBOX");
    for (const QByteArray& given : {QByteArray("--disable-gpu"), QByteArray("--no-sandbox")}) {
        SCOPED_TRACE(given.toStdString());
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", given);
        install(false);
        const bool refuses = ::geteuid() == 0 && given != "--no-sandbox";
        EXPECT_EQ(qgetenv("QTWEBENGINE_CHROMIUM_FLAGS"),
                  refuses ? given : QByteArray("--log-level=3 ") + given);
    }
    putOrUnset("QTWEBENGINE_DISABLE_SANDBOX", sandbox);
    putOrUnset("QTWEBENGINE_CHROMIUM_FLAGS", before);
}

// The engine reads QTWEBENGINE_CHROMIUM_FLAGS alone once it is set, and the program sets it: the
// switches after --webEngineArgs go there too, after the program's own and the user's, each as
// the engine's reader takes the text apart (at spaces outside double quotes, every double quote a
// quote).
TEST_F(QtMessages, TheSwitchesAfterWebEngineArgsFollowTheOnesTheEngineIsGiven) {
    const QByteArray before = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    const QByteArray sandbox = qgetenv("QTWEBENGINE_DISABLE_SANDBOX");
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    struct Case {
        const char* name;
        bool debug;
        std::optional<QByteArray> given;
        QStringList switches;
        std::optional<QByteArray> flags;
    };
    const std::vector<Case> cases{
        {"none given",
         false,
         std::nullopt,
         {"--remote-debugging-port=9222"},
         "--log-level=3 --remote-debugging-port=9222"},
        {"after the user's own, a level of theirs last",
         false,
         "--disable-gpu",
         {"--remote-debugging-port=9222", "--log-level=0"},
         "--log-level=3 --disable-gpu --remote-debugging-port=9222 --log-level=0"},
        {"a space in a switch, an empty one",
         false,
         std::nullopt,
         {"--js-flags=--expose-gc --no-lazy", "", "--x"},
         R"(--log-level=3 "--js-flags=--expose-gc --no-lazy" "" --x)"},
        {"one with a double quote is left out",
         false,
         std::nullopt,
         {R"(--a="b")", "--c"},
         "--log-level=3 --c"},
        {"the debug switch",
         true,
         std::nullopt,
         {"--remote-debugging-port=9222"},
         "--remote-debugging-port=9222"},
        {"the debug switch, after the user's own",
         true,
         "--disable-gpu",
         {"--x"},
         "--disable-gpu --x"},
        {"the debug switch, none at all", true, std::nullopt, {}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        putOrUnset("QTWEBENGINE_CHROMIUM_FLAGS", c.given.value_or(QByteArray()));
        passWebEngineSwitches(c.switches);
        install(c.debug);
        EXPECT_EQ(qEnvironmentVariableIsSet("QTWEBENGINE_CHROMIUM_FLAGS"), c.flags.has_value());
        EXPECT_EQ(qgetenv("QTWEBENGINE_CHROMIUM_FLAGS"), c.flags.value_or(QByteArray()));
    }

    // Root with the sandbox on, turned off after --webEngineArgs: the engine starts, quieted.
    qunsetenv("QTWEBENGINE_DISABLE_SANDBOX");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
    passWebEngineSwitches({"--no-sandbox"});
    install(false);
    EXPECT_EQ(qgetenv("QTWEBENGINE_CHROMIUM_FLAGS"), "--log-level=3 --disable-gpu --no-sandbox");

    putOrUnset("QTWEBENGINE_DISABLE_SANDBOX", sandbox);
    putOrUnset("QTWEBENGINE_CHROMIUM_FLAGS", before);
}

// The engine's processes start through the launcher only where it is there, the engine's
// messages are not asked for and the user has not named the engine's program; once the engine
// has started, the setting leaves the environment, and only the one made here does.
TEST(WebEngineLauncher, IsSetOnlyWhereItServes_AndForgottenOnceRead) {
    const QByteArray before = qgetenv("QTWEBENGINEPROCESS_PATH");
    QTemporaryDir folder;
    const std::string launcher = folder.filePath("orvane-webengine").toStdString();
    { std::ofstream(launcher) << "#!/bin/sh\n"; }
    ASSERT_EQ(::chmod(launcher.c_str(), 0755), 0);
    struct Case {
        const char* name;
        std::string launcher;
        bool debug;
        std::optional<QByteArray> given;
        std::optional<QByteArray> set;
    };
    const std::vector<Case> cases{
        {"a normal run", launcher, false, std::nullopt, QByteArray::fromStdString(launcher)},
        {"the engine's messages asked for", launcher, true, std::nullopt, std::nullopt},
        {"the engine's program named by the user", launcher, false, "/opt/engine/process",
         "/opt/engine/process"},
        {"no launcher there", launcher + "-missing", false, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        putOrUnset("QTWEBENGINEPROCESS_PATH", c.given.value_or(QByteArray()));
        quietWebEngineProcesses(c.launcher, c.debug);
        EXPECT_EQ(qEnvironmentVariableIsSet("QTWEBENGINEPROCESS_PATH"), c.set.has_value());
        EXPECT_EQ(qgetenv("QTWEBENGINEPROCESS_PATH"), c.set.value_or(QByteArray()));
        forgetWebEngineLauncher();
        EXPECT_EQ(qgetenv("QTWEBENGINEPROCESS_PATH"), c.given.value_or(QByteArray()));
    }
    putOrUnset("QTWEBENGINEPROCESS_PATH", before);
}

TEST_F(QtMessages, TheDebugSwitchLeavesQtsMessagesAlone) {
    install(true);
    sayEverything();
    EXPECT_EQ(g_shown,
              (std::vector<std::string>{"context dump", "Sandboxing disabled by user.",
                                        "QStandardPaths: XDG_RUNTIME_DIR not set", "page warning",
                                        "page error", "a critical failure"}));
}

TEST(QtDebugSwitch, ReadsTheEnvironment) {
    struct Case {
        const char* value;
        bool debug;
    };
    for (const auto& c : std::vector<Case>{
             {nullptr, false}, {"", false}, {"0", false}, {"1", true}, {"yes", true}}) {
        if (c.value) {
            ::setenv(kDebugVariable, c.value, 1);
        } else {
            ::unsetenv(kDebugVariable);
        }
        EXPECT_EQ(qtDebugRequested(), c.debug) << (c.value ? c.value : "(unset)");
    }
    ::unsetenv(kDebugVariable);
}

}  // namespace
}  // namespace orvane::platform
