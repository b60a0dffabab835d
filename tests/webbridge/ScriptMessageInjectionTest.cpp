#include <gtest/gtest.h>
#include <QString>

#include "webbridge/ScriptMessageInjection.h"

namespace orvane {
namespace {

// The script is whole only with the web channel's client, which comes from a resource of Qt's web
// channel library: read here, where that library is linked, it must be there, ahead of the
// main-frame check and the handler, all inside one function scope.
TEST(ScriptMessageInjection, EmbedsTheWebChannelClientBeforeTheMainFrameHandler) {
    const QString script = scriptmessage::injectedScriptSource();
    const auto client = script.indexOf(QStringLiteral("QWebChannel = function"));
    const auto mainFrameOnly =
        script.indexOf(QStringLiteral("if (window.top !== window) { return; }"));
    const auto handler = script.indexOf(
        QStringLiteral("window.webkit = { messageHandlers: { external: external } };"));
    EXPECT_TRUE(script.startsWith(QStringLiteral("(function () {\n")));
    EXPECT_TRUE(script.endsWith(QStringLiteral("})();\n")));
    EXPECT_GT(client, 0);
    EXPECT_GT(mainFrameOnly, client);
    EXPECT_GT(handler, mainFrameOnly);
    // The page's side finds the application's receiver under the name it is registered with.
    EXPECT_TRUE(script.contains(QStringLiteral("channel.objects.") +
                                QString::fromLatin1(scriptmessage::kChannelObjectName) + ";"));
}

}  // namespace
}  // namespace orvane
