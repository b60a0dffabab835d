#include <gtest/gtest.h>
#include <QString>

#include "webbridge/ScriptMessageInjection.h"

namespace orvane {
namespace {

// The application's script is whole only with the web channel's client, which comes from a
// resource of Qt's web channel library: read here, where that library is linked, it must be there,
// ahead of the main-frame check and the sender, all inside one function scope. The page's script
// holds no channel at all.
TEST(ScriptMessageInjection, OnlyTheApplicationsScriptHoldsTheWebChannel) {
    const QString bridge = scriptmessage::bridgeScriptSource();
    const auto client = bridge.indexOf(QStringLiteral("QWebChannel = function"));
    const auto mainFrameOnly =
        bridge.indexOf(QStringLiteral("if (window.top !== window) { return; }"));
    const auto sender = bridge.indexOf(QStringLiteral("function take(text)"));
    EXPECT_TRUE(bridge.startsWith(QStringLiteral("(function () {\n")));
    EXPECT_TRUE(bridge.endsWith(QStringLiteral("})();\n")));
    EXPECT_GT(client, 0);
    EXPECT_GT(mainFrameOnly, client);
    EXPECT_GT(sender, mainFrameOnly);
    // It finds the application's receiver under the name it is registered with.
    EXPECT_TRUE(bridge.contains(QStringLiteral("channel.objects.") +
                                QString::fromLatin1(scriptmessage::kChannelObjectName) + ";"));

    const QString page = scriptmessage::pageScriptSource();
    EXPECT_FALSE(page.contains(QStringLiteral("QWebChannel")));
    EXPECT_FALSE(page.contains(QStringLiteral("qt.")));
    EXPECT_TRUE(page.contains(
        QStringLiteral("window.webkit = { messageHandlers: { external: external } };")));
}

}  // namespace
}  // namespace orvane
