/*
 * Tests BrowserViewModel through a FakeJsPage it owns. It checks the starting state, and how
 * addCommand and removeCommand keep one entry per name and split the entries into left and right
 * lists. It also checks which page posts reach handlers registered on Native, and which URLs load
 * and reload. The Delegated tests show how WebViewNavigationDelegate turns the page's start and
 * finish into the loading flags, alpha, busy callbacks and the context-menu script. That script
 * depends on the "Debugger" setting.
 */
#include <gtest/gtest.h>
#include <QSignalSpy>

#include "bridge/BridgeTestSupport.h"
#include "webbridge/BrowserViewModel.h"
#include "bridge/FakeJsPage.h"
#include "webbridge/Native.h"
#include "bridge/NativeBase.h"
#include "webbridge/WebViewNavigationDelegate.h"
#include "support/TestPlatform.h"

namespace orvane {
namespace {

using test::FakeJsPage;
using Position = BrowserWindowCommandPosition;

// id defaults to none, so most cases build commands that differ only in name and position; the id
// cases show that id takes no part in matching.
BrowserWindowCommandConfig command(std::optional<std::string> name, Position position,
                                   std::optional<std::string> id = std::nullopt) {
    BrowserWindowCommandConfig config;
    config.id = std::move(id);
    config.name = std::move(name);
    config.position = position;
    return config;
}

struct Model {
    // Members are initialized in declaration order, so native exists before viewModel receives it
    // and page is set before it is wrapped. The unique_ptr hands ownership to viewModel, and the
    // raw pointer stays valid exactly as long as viewModel lives.
    Model() : page(new FakeJsPage()), viewModel(native, "user", std::unique_ptr<JsPage>(page)) {}

    std::vector<std::string> names(const BrowserViewModel::Commands& commands) const {
        std::vector<std::string> result;
        for (const auto& entry : commands) {
            // Each entry renders as "name@position", with "-" for an unnamed command, so one
            // comparison checks both name and side; a nameless left command gives "-@left".
            result.push_back(entry.name.value_or("-") + "@" +
                             std::string(rawValue(entry.position)));
        }
        return result;
    }

    Native native;
    FakeJsPage* page;
    BrowserViewModel viewModel;
};

using Names = std::vector<std::string>;

TEST(BrowserViewModel, StartsLoadingInvisibleWithoutCommands) {
    Model model;
    // Nothing has reached the page yet, yet the model already reports loading and allows reload,
    // with the view fully transparent (alpha 0).
    EXPECT_TRUE(model.viewModel.isLoading());
    EXPECT_TRUE(model.viewModel.canReload());
    EXPECT_FALSE(model.viewModel.isShowTitleBar());
    EXPECT_EQ(model.viewModel.webViewAlpha(), 0.0);
    EXPECT_EQ(model.viewModel.title(), QString());
    EXPECT_TRUE(model.viewModel.commands().empty());
    EXPECT_EQ(model.viewModel.id(), "user");
    EXPECT_TRUE(model.page->loaded.isEmpty());
}

TEST(BrowserViewModel, CommandsKeepOneEntryPerNameSplitByPosition) {
    Model model;
    auto& vm = model.viewModel;
    vm.addCommand(command("a", Position::right));
    vm.addCommand(command("b", Position::left));
    EXPECT_EQ(model.names(vm.rightCommands()), Names{"a@right"});
    EXPECT_EQ(model.names(vm.leftCommands()), Names{"b@left"});

    // Same name, other position: the old entry goes, the new one is last and only on its side.
    vm.addCommand(command("a", Position::left));
    // "a" moved to the end behind "b", so a re-added name is appended, not updated in place.
    EXPECT_EQ(model.names(vm.commands()), (Names{"b@left", "a@left"}));
    EXPECT_EQ(model.names(vm.leftCommands()), (Names{"b@left", "a@left"}));
    EXPECT_TRUE(vm.rightCommands().empty());

    // Two commands without a name: the second replaces the first.
    vm.addCommand(command(std::nullopt, Position::right));
    // Both commands have no name, so they share one key and the earlier right-side entry is
    // dropped.
    vm.addCommand(command(std::nullopt, Position::left));
    EXPECT_EQ(model.names(vm.commands()), (Names{"b@left", "a@left", "-@left"}));

    // Same id, different names: both stay.
    vm.addCommand(command("c", Position::right, "same"));
    vm.addCommand(command("d", Position::right, "same"));
    EXPECT_EQ(model.names(vm.rightCommands()), (Names{"c@right", "d@right"}));

    // Removing looks only at the name.
    vm.removeCommand(command("c", Position::left, "other"));
    EXPECT_EQ(model.names(vm.rightCommands()), Names{"d@right"});
    // A nameless removal drops the nameless "-@left" entry even though the position given is
    // right.
    vm.removeCommand(command(std::nullopt, Position::right));
    EXPECT_EQ(model.names(vm.commands()), (Names{"b@left", "a@left", "d@right"}));
}

TEST(BrowserViewModel, RemovingAnUnknownNameStillAnnouncesBothLists) {
    Model model;
    model.viewModel.addCommand(command("a", Position::left));
    // The spies attach after the add, so they count only what the removal emits: one signal per
    // list although nothing matched.
    QSignalSpy left(&model.viewModel, &BrowserViewModel::leftCommandsChanged);
    QSignalSpy right(&model.viewModel, &BrowserViewModel::rightCommandsChanged);
    model.viewModel.removeCommand(command("zzz", Position::left));
    EXPECT_EQ(left.count(), 1);
    EXPECT_EQ(right.count(), 1);
    EXPECT_EQ(model.names(model.viewModel.commands()), Names{"a@left"});
}

TEST(BrowserViewModel, ForwardsEveryPageMessageWithItsIdUnchanged) {
    Model model;
    // The page's own URL goes into trustedOrigins so its posts are dispatched; the handler records
    // browserId, which is the model's id "user", and the params text.
    model.native.trustedOrigins().trust(model.page->url());
    std::vector<std::string> seen;
    model.native.setMethod(BridgeNamespace::browser, "getWindow", [&](const BridgeCall& call) {
        seen.push_back(call.browserId + ":" + call.params.value_or(""));
    });
    model.page->post({{"method", "browser.getWindow"}, {"params", "p"}});
    // An array and a bare string are not method objects, so only the first post reaches the
    // handler.
    model.page->post(json::Json::array({1}));
    model.page->post(json::Json("text"));
    EXPECT_EQ(seen, std::vector<std::string>{"user:p"});
}

TEST(BrowserViewModel, LoadingAnAddressTrustsNothing) {
    Model model;
    // The service address and the loaded host differ; after the load, another path on the loaded
    // host is still not trusted.
    model.native.trustedOrigins().setServiceAddress(QUrl("https://api.service.test/v7"));
    model.viewModel.load(QUrl("https://pages.elsewhere.test/start"));
    EXPECT_EQ(model.page->loaded, QList<QUrl>{QUrl("https://pages.elsewhere.test/start")});
    EXPECT_FALSE(model.native.trustedOrigins().isTrusted(QUrl("https://pages.elsewhere.test/x")));
    // Its page is shown without the bridge.
    std::vector<std::string> seen;
    model.native.setMethod(BridgeNamespace::browser, "getWindow",
                           [&](const BridgeCall& call) { seen.push_back(call.browserId); });
    model.page->post({{"method", "browser.getWindow"}});
    EXPECT_TRUE(seen.empty());
}

TEST(BrowserViewModel, LoadsAndReloadsWebAddressesOnly) {
    Model model;
    struct Case {
        const char* url;
        bool loads;
    };
    // Only http and https URLs with a host load. For any other scheme, for a relative path, and
    // for "https:no-host", which has a scheme but no host, load returns false and sends nothing to
    // the page.
    const std::vector<Case> cases{
        {"https://service.test/a", true}, {"http://127.0.0.1:8080/b", true},
        {"javascript:alert(1)", false},   {"file:///etc/passwd", false},
        {"data:text/html,x", false},      {"about:blank", false},
        {"orvane://message/send", false}, {"/relative", false},
        {"https:no-host", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        // Cleared per case so each expectation sees only that case's load.
        model.page->loaded.clear();
        EXPECT_EQ(model.viewModel.load(QUrl(c.url)), c.loads);
        EXPECT_EQ(model.page->loaded, c.loads ? QList<QUrl>{QUrl(c.url)} : QList<QUrl>{});
    }
    // Blanking is the one way to about:blank.
    model.viewModel.blank();
    EXPECT_EQ(model.page->loaded, QList<QUrl>{QUrl("about:blank")});

    // A reload reloads a web page or the blank one; whatever else the page went to, it stays.
    for (const auto& [url, reloads] :
         std::vector<std::pair<const char*, bool>>{{"https://service.test/a", true},
                                                   {"about:blank", true},
                                                   {"data:text/html,x", false},
                                                   {"blob:https://service.test/1234", false},
                                                   {"", false}}) {
        SCOPED_TRACE(url);
        // setUrl only changes what the page reports as current; reloads is reset so each case
        // counts just its own reload.
        model.page->setUrl(QUrl(url));
        model.page->reloads = 0;
        model.viewModel.reload();
        EXPECT_EQ(model.page->reloads, reloads ? 1 : 0);
    }
}

struct Delegated : Model {
    // The delegate attaches to viewModel after the Model base is built; every busy change Native
    // reports is recorded in order.
    Delegated() : delegate(&viewModel) {
        native.setBusyHandler([this](bool busy) { busyStates.push_back(busy); });
    }
    WebViewNavigationDelegate delegate;
    std::vector<bool> busyStates;
    // The delegate reads the "Debugger" value from platform.settings, which the context-menu test
    // sets before finishing the page.
    test::TestPlatform platform;
};

TEST(NavigationDelegate, LoadingDrivesFlagsBusyAndShowsThePage) {
    Delegated model;
    auto& vm = model.viewModel;
    // canReload is cleared before start and again before finish to show that each of the two sets
    // it back to true.
    vm.setCanReload(false);
    model.page->start();
    EXPECT_TRUE(vm.isLoading());
    EXPECT_TRUE(vm.canReload());
    EXPECT_EQ(vm.webViewAlpha(), 0.0);
    vm.setCanReload(false);
    model.page->finish(true);
    EXPECT_FALSE(vm.isLoading());
    EXPECT_TRUE(vm.canReload());
    EXPECT_EQ(vm.webViewAlpha(), 1.0);
    // Exactly one busy true on start and one busy false on finish.
    EXPECT_EQ(model.busyStates, (std::vector<bool>{true, false}));
}

TEST(NavigationDelegate, FailedNavigationClearsTheFlagsAndShowsThePage) {
    Delegated model;
    model.page->start();
    // A failed finish still ends loading and shows the page, so the view is not left transparent.
    model.page->finish(false);
    EXPECT_FALSE(model.viewModel.isLoading());
    EXPECT_EQ(model.viewModel.webViewAlpha(), 1.0);
    EXPECT_EQ(model.busyStates, (std::vector<bool>{true, false}));
}

TEST(NavigationDelegate, ContextMenuIsSwitchedOffUnlessDebuggerIsTrue) {
    struct Case {
        const char* name;
        std::optional<platform::SettingsStore::Value> debugger;
        bool switchedOff;
    };
    // Only a boolean true keeps the menu; the text "true" and the integer 1 still switch it off.
    const std::vector<Case> cases{
        {"absent", std::nullopt, true},
        {"true", platform::SettingsStore::Value(true), false},
        {"false", platform::SettingsStore::Value(false), true},
        {"the text true", platform::SettingsStore::Value(std::string("true")), true},
        {"a number", platform::SettingsStore::Value(std::int64_t{1}), true},
    };
    for (const auto& c : cases) {
        Delegated model;
        if (c.debugger) {
            model.platform.settings.setValue("Debugger", *c.debugger);
        }
        // Both a successful and a failed finish inject the script, hence two identical entries
        // when the menu is off and none otherwise.
        model.page->finish(true);
        model.page->finish(false);
        const QStringList expected =
            c.switchedOff ? QStringList{"document.body.setAttribute('oncontextmenu', "
                                        "'event.preventDefault();');",
                                        "document.body.setAttribute('oncontextmenu', "
                                        "'event.preventDefault();');"}
                          : QStringList{};
        EXPECT_EQ(model.page->scripts, expected) << c.name;
    }
}

TEST(NavigationDelegate, TheDelegateMadeLastIsInCharge) {
    Delegated model;
    {
        // A second delegate made later takes over as navigationDelegate; the start goes to it and
        // reports busy through the same Native handler.
        WebViewNavigationDelegate second(&model.viewModel);
        EXPECT_EQ(model.viewModel.navigationDelegate(), &second);
        model.page->start();
        EXPECT_EQ(model.busyStates, std::vector<bool>{true});
    }
    // A delegate that is gone leaves the page without one; nothing breaks.
    model.page->finish(true);
    EXPECT_EQ(model.busyStates, std::vector<bool>{true});
    EXPECT_TRUE(model.viewModel.isLoading());
}

}  // namespace
}  // namespace orvane
