#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QSignalSpy>
#include <QTest>

#include "app/BrowserWindowFixture.h"
#include "app/HomeViewModel.h"
#include "app/PageCommandRow.h"
#include "app/ScrollWindow.h"
#include "app/TitleBar.h"
#include "app/WebBrowserView.h"
#include "webbridge/BrowserViewModel.h"
#include "client/RequestHeaders.h"
#include "support/AccessibleNames.h"
#include "ui/BusySpinner.h"
#include "ui/SVGPathView.h"
#include "ui/StyledButton.h"

namespace orvane {
namespace {

using test::drainAll;
using test::waitFor;

class BrowserWindowView : public test::BrowserWindowFixture {
protected:
    // A shown browser window "user" on its account page, and its view.
    WebBrowserView& openUser(const std::string& url = "https://service.test/account") {
        start();
        window = openBrowser("user", url);
        EXPECT_NE(window, nullptr);
        auto* view = qobject_cast<WebBrowserView*>(window->content());
        EXPECT_NE(view, nullptr);
        return *view;
    }
    void addCommand(const json::Json& command) { post("browser.addWindowCommand", command); }
    // Where a widget of the view lies, in the view's coordinates.
    static QRect placed(const WebBrowserView& view, const QWidget* widget) {
        return QRect(widget->mapTo(&view, QPoint(0, 0)), widget->size());
    }
    std::vector<test::RecordedRequest> documentRequests() const {
        return standIn.requestsTo("/v7/document");
    }

    ScrollWindow* window = nullptr;
};

TEST_F(BrowserWindowView, OpenedWindow_ShowsItsModelUnderItsIdWithReloadAndHelpOnly) {
    auto& view = openUser();
    EXPECT_EQ(window->content()->property("browserId").toString(), "user");
    EXPECT_EQ(&view.viewModel(), native.webBrowser("user"));
    EXPECT_EQ(view.minimumSize(), QSize(385, 616));

    // No commands: the left row is empty, the right row holds reload then help, both at the
    // trailing end of the window.
    EXPECT_TRUE(view.leftButtons().empty());
    EXPECT_TRUE(view.rightButtons().empty());
    const QRect reload = placed(view, view.reloadButton());
    const QRect help = placed(view, view.helpButton());
    EXPECT_EQ(reload.size(), QSize(24, 24));
    EXPECT_EQ(help.size(), QSize(24, 24));
    EXPECT_LT(reload.right(), help.left());
    EXPECT_EQ(view.reloadButton()->toolTip(), "Reload");
    EXPECT_EQ(view.helpButton()->toolTip(), "Help");
    EXPECT_EQ(view.helpButton()->accessibleName(), "Help");
    EXPECT_EQ(placed(view, view.titleBar()).topRight(), QPoint(view.width() - 1, 0));
    EXPECT_EQ(view.titleBar()->height(), 40);

    // Closing the window still blanks the page the view showed.
    window->close();
    EXPECT_EQ(pages["user"]->loaded.back(), QUrl("about:blank"));
    EXPECT_EQ(pages["user"]->scripts.back(), "sessionStorage.clear()");
}

TEST_F(BrowserWindowView, CommandButtons_FollowTheRegistrationOrderAndCallThisWindowsPage) {
    auto& view = openUser();
    const std::string icon = "M0 0 L16 0 L16 16 Z";
    addCommand({{"name", "r1"},
                {"position", "right"},
                {"browserId", "user"},
                {"callback", "first"},
                {"icon", icon},
                {"tooltip", "First"}});
    // Neither icon nor callback: an empty button that still calls console.log.
    addCommand({{"name", "r2"}, {"position", "right"}, {"browserId", "user"}});
    addCommand({{"name", "l1"},
                {"position", "left"},
                {"browserId", "user"},
                {"callback", "third"},
                {"icon", icon}});
    // Not this window's: the main window's title bar gets it.
    addCommand({{"name", "m1"}, {"position", "right"}, {"callback", "main"}});
    ASSERT_EQ(view.leftButtons().size(), 1U);
    ASSERT_EQ(view.rightButtons().size(), 2U);
    EXPECT_EQ(delegate->rootViewModel().rightCommands().size(), 1U);

    // The right row: the commands in registration order, then reload, then help.
    const std::vector<QWidget*> row{view.rightButtons()[0], view.rightButtons()[1],
                                    view.reloadButton(), view.helpButton()};
    for (std::size_t i = 1; i < row.size(); ++i) {
        EXPECT_LT(placed(view, row[i - 1]).right(), placed(view, row[i]).left()) << i;
    }
    EXPECT_LT(placed(view, view.leftButtons()[0]).right(), placed(view, row[0]).left());
    EXPECT_EQ(placed(view, row[3]).right(), view.width() - 1 - 8 - 24 - 8);  // then the pin
    EXPECT_EQ(view.rightButtons()[0]->toolTip(), "First");
    auto* emptyIcon = qobject_cast<SVGPathView*>(view.rightButtons()[1]->labelWidget());
    ASSERT_NE(emptyIcon, nullptr);
    EXPECT_TRUE(emptyIcon->model().segments().empty());
    EXPECT_EQ(view.rightButtons()[1]->size(), QSize(24, 24));

    auto& page = *pages["user"];
    page.scripts.clear();
    const auto libraryScripts = library->scripts.size();
    for (auto* button : {view.rightButtons()[0], view.rightButtons()[1], view.leftButtons()[0]}) {
        QTest::mouseClick(button, Qt::LeftButton);
    }
    drainAll();
    EXPECT_EQ(page.scripts, (QStringList{"first()", "console.log()", "third()"}));
    EXPECT_EQ(library->scripts.size(), libraryScripts);

    // A command that names another browser id still calls this window's page.
    BrowserWindowCommandConfig foreign;
    foreign.name = "f";
    foreign.position = BrowserWindowCommandPosition::left;
    foreign.browserId = "libraries";
    foreign.callback = "fourth";
    view.viewModel().addCommand(foreign);
    ASSERT_EQ(view.leftButtons().size(), 2U);
    page.scripts.clear();
    QTest::mouseClick(view.leftButtons()[1], Qt::LeftButton);
    drainAll();
    EXPECT_EQ(page.scripts, QStringList{"fourth()"});
    EXPECT_EQ(library->scripts.size(), libraryScripts);

    // Removing rebuilds the row; the fixed buttons stay.
    post("browser.removeWindowCommand",
         {{"name", "r1"}, {"position", "left"}, {"browserId", "user"}});
    ASSERT_EQ(view.rightButtons().size(), 1U);
    EXPECT_LT(placed(view, view.rightButtons()[0]).right(),
              placed(view, view.reloadButton()).left());
}

TEST_F(BrowserWindowView, EveryButtonWithoutTextHasAnAccessibleName) {
    auto& view = openUser();
    addCommand({{"name", "r1"},
                {"position", "right"},
                {"browserId", "user"},
                {"icon", "M0 0 L16 0 L16 16 Z"},
                {"tooltip", "First"}});
    ASSERT_EQ(view.rightButtons().size(), 1U);
    EXPECT_EQ(test::unnamedButtons(view), std::vector<std::string>());
    // The page's command, reload, help and pin.
    EXPECT_GE(test::textlessButtons(view).size(), 4);
    EXPECT_EQ(view.rightButtons()[0]->accessibleName(), "First");
}

TEST_F(BrowserWindowView, Reload_ReloadsThisWindowsPageOnly) {
    auto& view = openUser();
    view.viewModel().setCanReload(false);
    QTest::mouseClick(view.reloadButton(), Qt::LeftButton);
    EXPECT_EQ(pages["user"]->reloads, 1);
    EXPECT_EQ(library->reloads, 0);
}

TEST_F(BrowserWindowView, Help_AsksForTheDocumentOfThePathShown) {
    struct Case {
        const char* name;
        QUrl page;
        std::string id;
        std::string sentId;  // as the query carries it
    };
    const std::vector<Case> cases{
        {"path and query", QUrl("https://service.test/docs/insert-picture?lang=de#top"),
         "/docs/insert-picture", "/docs/insert-picture"},
        {"percent-encoded path", QUrl("https://service.test/docs/two%20words"), "/docs/two words",
         "/docs/two%20words"},
        {"no page", QUrl(), "", ""},
    };
    auto& view = openUser();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        standIn.clearRequests();
        pages["user"]->setUrl(c.page);
        QTest::mouseClick(view.helpButton(), Qt::LeftButton);
        ASSERT_TRUE(waitFor([&] { return !documentRequests().empty(); }));
        drainAll();
        const auto requests = documentRequests();
        ASSERT_EQ(requests.size(), 1U);
        EXPECT_EQ(requests[0].method, "GET");
        EXPECT_EQ(pageHelpDocument(c.page).id, c.id);
        EXPECT_EQ(requests[0].rawQuery, "id=" + c.sentId + "&lang=en-US&source=" + platformName());
    }
}

TEST_F(BrowserWindowView, TitleBarFlag_MovesOnlyThePageAndTheIndicatorFollowsLoading) {
    auto& view = openUser();
    // The bridge changes windows only once the main window is there.
    delegate->applicationDidFinishLaunching();
    auto& model = view.viewModel();
    const QRect bar = placed(view, view.titleBar());
    ASSERT_FALSE(model.isShowTitleBar());
    EXPECT_EQ(view.page()->geometry(), QRect(0, 40, view.width(), view.height() - 40));

    post("browser.setWindow", {{"id", "user"}, {"showTitleBar", true}});
    EXPECT_TRUE(model.isShowTitleBar());
    EXPECT_EQ(view.page()->geometry(), view.rect());
    // Over the page, the bar keeps clear of the page's scroll bar at the window's edge.
    EXPECT_EQ(placed(view, view.titleBar()), bar.translated(-19, 0));
    EXPECT_EQ(view.activityIndicator()->pos(), QPoint(60, 12));
    // The desktop's small spinner, as in the main window.
    EXPECT_EQ(view.activityIndicator()->size(), QSize(16, 16));

    post("browser.setWindow", {{"id", "user"}, {"showTitleBar", false}});
    EXPECT_EQ(view.page()->geometry().top(), 40);
    EXPECT_EQ(placed(view, view.titleBar()), bar);

    // Loading: shown from the start of a navigation to its end, failed or not.
    auto& page = *pages["user"];
    page.finish(true);
    EXPECT_FALSE(view.activityIndicator()->isVisible());
    EXPECT_FALSE(view.activityIndicator()->isRunning());
    page.start();
    EXPECT_TRUE(view.activityIndicator()->isVisible());
    EXPECT_TRUE(view.activityIndicator()->isRunning());
    page.finish(false);
    EXPECT_FALSE(view.activityIndicator()->isVisible());
    EXPECT_FALSE(view.activityIndicator()->isRunning());
}

TEST_F(BrowserWindowView, ThousandsOfCommands_RebuildTheBarOnceAndTheNextCallIsAnswered) {
    auto& view = openUser();
    drainAll();
    const auto rows = view.findChildren<PageCommandRow*>();
    ASSERT_EQ(rows.size(), 2);
    std::vector<std::unique_ptr<QSignalSpy>> rebuilds;
    for (auto* row : rows) {
        rebuilds.push_back(std::make_unique<QSignalSpy>(row, &PageCommandRow::rebuilt));
    }

    // Posted in one go, as a page's loop would: 3000 adds over eight names (each replaces the
    // last of its name), and then a call that needs an answer.
    constexpr int kAdds = 3000;
    const auto scriptsBefore = library->scripts.size();
    for (int i = 0; i < kAdds; ++i) {
        library->post({{"method", "browser.addWindowCommand"},
                       {"callback", "cb"},
                       {"params", json::Json{{"name", "c" + std::to_string(i % 8)},
                                             {"position", i % 2 ? "left" : "right"},
                                             {"browserId", "user"},
                                             {"callback", "run" + std::to_string(i)}}
                                      .dump()}});
    }
    library->post({{"method", "browser.getWindow"}, {"callback", "last"}});
    drainAll();

    ASSERT_EQ(library->scripts.size(), scriptsBefore + kAdds + 1);
    EXPECT_TRUE(library->scripts.back().startsWith(R"(last({"body":{"id":"libraries")"))
        << library->scripts.back().toStdString();
    // Each row was rebuilt once, from the last list.
    for (const auto& spy : rebuilds) {
        EXPECT_EQ(spy->count(), 1);
    }
    ASSERT_EQ(view.leftButtons().size(), 4U);
    ASSERT_EQ(view.rightButtons().size(), 4U);
    pages["user"]->scripts.clear();
    QTest::mouseClick(view.leftButtons().back(), Qt::LeftButton);
    drainAll();
    EXPECT_EQ(pages["user"]->scripts, QStringList{"run" + QString::number(kAdds - 1) + "()"});
}

}  // namespace
}  // namespace orvane
