#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QLoggingCategory>

#include "platform/QtMessages.h"

namespace orvane::platform {
namespace {

Q_LOGGING_CATEGORY(engineCategory, "qt.webenginecontext")
Q_LOGGING_CATEGORY(pageCategory, "js")

std::vector<std::string> g_shown;

void record(QtMsgType, const QMessageLogContext&, const QString& message) {
    g_shown.push_back(message.toStdString());
}

// Puts the recorder where the terminal's handler would be, then the filter (or not) in front.
class QtMessages : public ::testing::Test {
protected:
    void install(bool debug) {
        m_before = qInstallMessageHandler(record);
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

TEST_F(QtMessages, ANormalRunShowsOnlyQtsCriticalMessages) {
    install(false);
    sayEverything();
    EXPECT_EQ(g_shown, std::vector<std::string>{"a critical failure"});
}

TEST_F(QtMessages, TheDebugSwitchLeavesQtsMessagesAlone) {
    install(true);
    sayEverything();
    EXPECT_EQ(g_shown, (std::vector<std::string>{
                           "context dump", "Sandboxing disabled by user.",
                           "QStandardPaths: XDG_RUNTIME_DIR not set", "page warning", "page error",
                           "a critical failure"}));
}

TEST(QtDebugSwitch, ReadsTheEnvironment) {
    struct Case {
        const char* value;
        bool debug;
    };
    for (const auto& c : std::vector<Case>{{nullptr, false}, {"", false}, {"0", false},
                                           {"1", true}, {"yes", true}}) {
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
