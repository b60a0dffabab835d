#include <gtest/gtest.h>

#include "app/HomeViewModel.h"
#include "app/ScrollWindow.h"
#include "app/ShellFixture.h"
#include "bridge/BrowserViewModel.h"

namespace orvane {
namespace {

using test::FakeJsPage;
using test::ShellFixture;

class BrowserNamespace : public ShellFixture {
protected:
    AppDelegate& start() {
        native.setBrowserPageFactory([this](const std::string& id) {
            auto page = std::make_unique<FakeJsPage>(
                QUrl("https://service.test/" + QString::fromStdString(id)));
            pages[id] = page.get();
            return page;
        });
        auto& app = makeDelegate();
        native.trustedOrigins().trust(library->url());
        return app;
    }
    void post(const std::string& method, const json::Json& params) {
        library->post(json::Json{{"method", method}, {"params", params.dump()}, {"callback", "cb"}});
        test::drainAll();
    }
    std::map<std::string, FakeJsPage*> pages;
};

TEST_F(BrowserNamespace, Open_MakesOneModelAndWindowPerIdLoadsAndReusesThem) {
    auto& app = start();
    post("browser.open", {{"id", "user"}, {"url", "https://service.test/account"}});
    auto* window = app.window("user");
    ASSERT_NE(window, nullptr);
    ASSERT_NE(native.webBrowser("user"), nullptr);
    ASSERT_EQ(pages["user"]->loaded, QList<QUrl>{QUrl("https://service.test/account")});
    ASSERT_EQ(library->scripts.size(), 1);
    EXPECT_TRUE(library->scripts[0].startsWith(R"(cb({"body":"","code":200,"message":"ok")"));

    window->close();
    post("browser.open", {{"id", "user"}, {"url", "https://service.test/again"}});
    EXPECT_EQ(app.window("user"), window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(native.webBrowsers().size(), 1U);
    EXPECT_EQ(pages["user"]->loaded.back(), QUrl("https://service.test/again"));

    post("browser.reload", {{"id", "user"}});
    EXPECT_EQ(pages["user"]->reloads, 1);
    post("browser.close", {{"id", "user"}});
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(library->scripts.size(), 4);
}

TEST_F(BrowserNamespace, OpenLibraries_LoadsTheMainPageAndMakesNoHiddenModel) {
    auto& app = start();
    app.applicationDidFinishLaunching();
    test::drainAll();
    post("browser.open", {{"id", "libraries"}, {"url", "https://service.test/other"}});
    EXPECT_EQ(library->loaded.back(), QUrl("https://service.test/other"));
    EXPECT_EQ(native.webBrowser("libraries"), nullptr);

    // A command for "libraries" therefore lands in the main window's title bar.
    post("browser.addWindowCommand",
         {{"name", "a"}, {"position", "left"}, {"browserId", "libraries"}});
    ASSERT_EQ(app.rootViewModel().leftCommands().size(), 1U);
    post("browser.removeWindowCommand",
         {{"name", "a"}, {"position", "right"}, {"browserId", "libraries"}});
    EXPECT_TRUE(app.rootViewModel().commands().empty());
}

TEST_F(BrowserNamespace, SetWindow_AnswersFirstAndMovesAndSizesTheContent) {
    auto& app = start();
    app.applicationDidFinishLaunching();
    test::drainAll();
    post("browser.setWindow", {{"id", "libraries"},
                               {"left", 100},
                               {"top", 50},
                               {"width", 500},
                               {"height", 700},
                               {"resizeMode", "noResize"},
                               {"showTitleBar", false}});
    auto* window = app.mainWindow();
    // The content's corner, measured from the main screen's top-left corner.
    EXPECT_EQ(window->geometry().topLeft(), QPoint(100, 50));
    EXPECT_EQ(window->size(), QSize(500, 700));
    EXPECT_FALSE(app.rootViewModel().isShowTitleBar());
    EXPECT_TRUE(app.rootViewModel().hiddenTitle());
    post("browser.setWindow", "not a record");
    EXPECT_EQ(library->scripts.size(), 2);
    post("browser.getWindow", nullptr);
    const auto answer = library->scripts.back().toStdString();
    EXPECT_NE(answer.find(R"("id":"libraries")"), std::string::npos) << answer;
    EXPECT_NE(answer.find(R"("resizeMode":"noResize")"), std::string::npos) << answer;
    EXPECT_NE(answer.find(R"("left":)"), std::string::npos) << answer;
}

}  // namespace
}  // namespace orvane
