#include <gtest/gtest.h>
#include <QSignalSpy>
#include <QWebEnginePage>
#include <QWebEngineScript>

#include "app/HomeViewModel.h"
#include "app/ScrollWindow.h"
#include "app/ShellFixture.h"
#include "app/UrlRouting.h"
#include "bridge/BridgePage.h"
#include "bridge/BrowserViewModel.h"

namespace orvane {
namespace {

QWebEnginePage* enginePage(BrowserViewModel& model) {
    return static_cast<BridgePage&>(model.page()).enginePage();
}

QVariant evaluate(QWebEnginePage* page, const QString& script) {
    QVariant result;
    bool done = false;
    page->runJavaScript(script, QWebEngineScript::MainWorld, [&](const QVariant& value) {
        result = value;
        done = true;
    });
    EXPECT_TRUE(test::waitFor([&] { return done; })) << script.toStdString();
    return result;
}

// The shell over real web engine pages.
class ShellWithPages : public test::ShellFixture {
protected:
    AppDelegate& makeDelegateWithPages() {
        AppDelegate::Options options;
        options.native = &native;
        options.client = client.get();
        options.setUpLogging = false;
        delegate = std::make_unique<AppDelegate>(std::move(options));
        delegate->setExitHandler([this](int status) { exits.push_back(status); });
        return *delegate;
    }

    bool waitForPage(BrowserViewModel& model, const QUrl& url) {
        return test::waitFor([&] { return model.url() == url && !model.isLoading(); });
    }

    QUrl libraryUrl() const { return QUrl(QString::fromStdString(standIn.origin() + "/library")); }
};

TEST_F(ShellWithPages, StartUp_ShowsTheLibraryPageWhoseBridgeCallsAreAnswered) {
    auto& app = makeDelegateWithPages();
    app.applicationDidFinishLaunching();
    auto& library = *app.rootViewModel().browserManager();
    ASSERT_TRUE(waitForPage(library, libraryUrl()));
    EXPECT_FALSE(app.rootViewModel().isInitialing());

    QString answers;
    ASSERT_TRUE(test::waitFor([&] {
        answers = evaluate(enginePage(library), "document.getElementById('answer').textContent")
                      .toString();
        return answers.count('\n') >= 2;
    })) << answers.toStdString();
    EXPECT_TRUE(answers.contains("application.getName \u2192 {\"HostName\":"))
        << answers.toStdString();
    EXPECT_TRUE(answers.contains("application.getScreenRect \u2192 {")) << answers.toStdString();
    EXPECT_TRUE(answers.contains("client.getSession \u2192 ")) << answers.toStdString();
    EXPECT_EQ(answers.count("(code 200)"), 3) << answers.toStdString();
    EXPECT_TRUE(exits.empty());
}

TEST_F(ShellWithPages, ClosingABrowserWindow_BlanksItsPageAndClearsItsSessionStorage) {
    auto& app = makeDelegateWithPages();
    const QUrl page = libraryUrl();
    navigate(page.toString().toStdString(), "user");
    auto* window = app.window("user");
    ASSERT_NE(window, nullptr);
    auto* model = native.webBrowser("user");
    ASSERT_NE(model, nullptr);
    ASSERT_TRUE(waitForPage(*model, page));
    evaluate(enginePage(*model), "sessionStorage.setItem('k', 'v')");
    ASSERT_EQ(evaluate(enginePage(*model), "sessionStorage.getItem('k')").toString(), "v");

    window->close();
    EXPECT_FALSE(window->isVisible());
    ASSERT_TRUE(waitForPage(*model, QUrl("about:blank")));

    // The same window and page come back; the closed page's storage is gone.
    navigate(page.toString().toStdString(), "user");
    EXPECT_EQ(app.window("user"), window);
    EXPECT_EQ(native.webBrowser("user"), model);
    EXPECT_TRUE(window->isVisible());
    ASSERT_TRUE(waitForPage(*model, page));
    EXPECT_TRUE(evaluate(enginePage(*model), "sessionStorage.getItem('k')").isNull());
}

TEST_F(ShellWithPages, SignOutMessage_ClosesTheAccountWindow) {
    auto& app = makeDelegateWithPages();
    navigate(libraryUrl().toString().toStdString(), "user");
    auto* model = native.webBrowser("user");
    ASSERT_TRUE(waitForPage(*model, libraryUrl()));
    app.openUrls({"orvane://message/send?message=%7B%22event%22%3A%22signedOut%22%7D"});
    ASSERT_TRUE(test::waitFor([&] { return !app.window("user")->isVisible(); }));
    ASSERT_TRUE(waitForPage(*model, QUrl("about:blank")));
    EXPECT_EQ(standIn.requestsTo("/v7/user/logout").size(), 1U);
}

}  // namespace
}  // namespace orvane
