/*
 * Tests the root view model over settings held in memory. Each case first stores the user defaults
 * it names, then builds a fresh model and checks the results in three places: the model's own
 * host, theme, sidebar and command state, the stored settings, and the global current host and
 * theme switch. The model reads the defaults as it is built, so they must be in the store before
 * construction. Models are made and checked one at a time inside each test's loop.
 */
#include <gtest/gtest.h>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "app/HomeViewModel.h"
#include "bridge/FakeJsPage.h"
#include "client/Client.h"
#include "support/TestPlatform.h"
#include "ui/ThemeSwitch.h"
#include "webbridge/Native.h"

namespace orvane {
namespace {

using Defaults = std::map<std::string, std::string>;

// A root view model over the user defaults a case gives, with a page that loads nothing and a
// client that sends nothing.
class RootViewModel : public ::testing::Test {
protected:
    // One session and client serve every model a test makes. make passes the client by reference,
    // so these must outlive the models, which they do as test locals.
    RootViewModel() {
        Client::Session::Options options;
        options.baseUrl = "http://127.0.0.1:1/v7";
        options.withCache = false;
        session = std::make_unique<Client::Session>(options);
        client = std::make_unique<Client>(*session);
    }

    std::unique_ptr<HomeViewModel> make(const Defaults& defaults) {
        // Replacing the store first means each case starts from exactly its own defaults, not from
        // what an earlier case in the same loop wrote.
        platform.settings = platform::SettingsStore::inMemory();
        for (const auto& [key, value] : defaults) {
            platform.settings.setString(key, value);
        }
        return std::make_unique<HomeViewModel>(native, *client,
                                               std::make_unique<test::FakeJsPage>());
    }

    // Gives nullopt for a key never written, which is how the theme cases tell an unstored theme
    // from a stored one.
    std::optional<std::string> stored(const std::string& key) {
        return platform.settings.string(key);
    }

    test::TestPlatform platform;
    Native native;
    std::unique_ptr<Client::Session> session;
    std::unique_ptr<Client> client;
};

TEST_F(RootViewModel, Creation_FromTheUserDefaults) {
    struct Case {
        const char* name;
        Defaults defaults;
        ApplicationKind host;
        std::string storedHost;
        ApplicationThemeKind theme;
        std::optional<std::string> storedTheme;
    };
    // Only the exact marker "false" lets the stored host be read; any other marker is a first run
    // that writes "powerPoint". An unknown host or theme string stays stored as it is, but selects
    // none or system.
    const std::vector<Case> cases{
        {"first run",
         {},
         ApplicationKind::powerPoint,
         "powerPoint",
         ApplicationThemeKind::system,
         std::nullopt},
        {"keynote chosen",
         {{"Orvane.NoUserDefault.applicationKind", "false"}, {"applicationKind", "keynote"}},
         ApplicationKind::keynote,
         "keynote",
         ApplicationThemeKind::system,
         std::nullopt},
        {"a marker other than false is a first run",
         {{"Orvane.NoUserDefault.applicationKind", "true"}, {"applicationKind", "keynote"}},
         ApplicationKind::powerPoint,
         "powerPoint",
         ApplicationThemeKind::system,
         std::nullopt},
        {"an unknown host is none",
         {{"Orvane.NoUserDefault.applicationKind", "false"}, {"applicationKind", "PowerPoint"}},
         ApplicationKind::none,
         "PowerPoint",
         ApplicationThemeKind::system,
         std::nullopt},
        {"dark theme",
         {{"applicationThemeKind", "dark"}},
         ApplicationKind::powerPoint,
         "powerPoint",
         ApplicationThemeKind::dark,
         "dark"},
        {"an unknown theme is system",
         {{"applicationThemeKind", "Dark"}},
         ApplicationKind::powerPoint,
         "powerPoint",
         ApplicationThemeKind::system,
         "Dark"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Presets the global host to one the case does not expect (none when keynote is expected,
        // else keynote), so the check of the current host proves the model wrote it.
        setCurrentApplicationKind(ApplicationKind::keynote == c.host ? ApplicationKind::none
                                                                     : ApplicationKind::keynote);
        const auto model = make(c.defaults);
        // Creation leaves the marker "false" in every case, first run included, so the next launch
        // reads the stored host.
        EXPECT_EQ(stored("Orvane.NoUserDefault.applicationKind"), "false");
        EXPECT_EQ(stored("applicationKind"), c.storedHost);
        EXPECT_EQ(model->noneSelected(), c.host == ApplicationKind::none);
        EXPECT_EQ(model->pptSelected(), c.host == ApplicationKind::powerPoint);
        EXPECT_EQ(model->keynoteSelected(), c.host == ApplicationKind::keynote);
        // The picker index is the enum's case position; the observer test below relies on none,
        // powerPoint and keynote being 0, 1 and 2.
        EXPECT_EQ(model->selectApplicationKindIndex(), static_cast<int>(caseIndex(c.host)));
        EXPECT_EQ(currentApplicationKind(), c.host);
        EXPECT_EQ(model->selectedTheme(), c.theme);
        EXPECT_EQ(model->selectThemeIndex(), static_cast<int>(caseIndex(c.theme)));
        EXPECT_EQ(stored("applicationThemeKind"), c.storedTheme);
        // Dark is the only case whose theme is not system, so only it expects an appearance other
        // than the system's.
        if (c.theme == ApplicationThemeKind::dark) {
            EXPECT_EQ(ThemeSwitch::instance().appearance(), Appearance::dark);
        } else {
            EXPECT_EQ(ThemeSwitch::instance().appearance(),
                      ThemeSwitch::instance().systemAppearance());
        }
        // The rest of the fields as creation leaves them.
        EXPECT_TRUE(model->isInitialing());
        EXPECT_FALSE(model->isBusy());
        EXPECT_FALSE(model->isShowTitleBar());
        EXPECT_FALSE(model->hiddenTitle());
        EXPECT_FALSE(model->isRelativeToSlide());
        EXPECT_EQ(model->progress(), 90.0);
        EXPECT_TRUE(model->commands().empty());
        ASSERT_NE(model->browserManager(), nullptr);
        EXPECT_EQ(model->browserManager()->id(), "libraries");
        EXPECT_EQ(&model->client(), client.get());
    }
}

// Each case starts from PowerPoint chosen on a first run, writes, and checks the outcome.
TEST_F(RootViewModel, Observers_KeepFlagsDefaultsAndCurrentHostInStep) {
    struct Case {
        const char* name;
        std::function<void(HomeViewModel&)> write;
        ApplicationKind host;
        int hostIndex;
    };
    // The index 3 case shows that an index past the last host is ignored, leaving PowerPoint
    // selected at index 1.
    const std::vector<Case> cases{
        {"the only true flag cannot be switched off",
         [this](HomeViewModel& m) {
             // The store is changed behind the model just before the refused write. The case still
             // expects "powerPoint" stored afterwards, so the flag's observer rewrites the host
             // even though the flag stays true.
             platform.settings.setString("applicationKind", "changed elsewhere");
             m.setPptSelected(false);
         },
         ApplicationKind::powerPoint, 1},
        {"another flag clears the others; the picker follows",
         [](HomeViewModel& m) { m.setNoneSelected(true); }, ApplicationKind::none, 0},
        {"the picker raises its flag", [](HomeViewModel& m) { m.setSelectApplicationKindIndex(2); },
         ApplicationKind::keynote, 2},
        {"a flag written false while another is true stays false",
         [](HomeViewModel& m) {
             // Raising keynote clears the PowerPoint flag, so writing it false afterwards finds
             // nothing to clear, and keynote remains the host.
             m.setKeynoteSelected(true);
             m.setPptSelected(false);
         },
         ApplicationKind::keynote, 2},
        {"a picker index out of range changes nothing",
         [](HomeViewModel& m) { m.setSelectApplicationKindIndex(3); }, ApplicationKind::powerPoint,
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto model = make({});
        c.write(*model);
        EXPECT_EQ(model->noneSelected(), c.host == ApplicationKind::none);
        EXPECT_EQ(model->pptSelected(), c.host == ApplicationKind::powerPoint);
        EXPECT_EQ(model->keynoteSelected(), c.host == ApplicationKind::keynote);
        // rawValue is the stored spelling of a host, for example "powerPoint".
        EXPECT_EQ(stored("applicationKind"), std::string(rawValue(c.host)));
        EXPECT_EQ(currentApplicationKind(), c.host);
        EXPECT_EQ(model->selectApplicationKindIndex(), c.hostIndex);
    }
}

TEST_F(RootViewModel, Observers_RunAndNotifyEvenWhenTheValueIsTheSame) {
    const auto model = make({});
    QSignalSpy flag(model.get(), &HomeViewModel::pptSelectedChanged);
    QSignalSpy busy(model.get(), &HomeViewModel::isBusyChanged);
    // With the key removed, its reappearance shows that writing an unchanged true value still runs
    // the observer that stores the host.
    platform.settings.remove("applicationKind");
    model->setPptSelected(true);
    EXPECT_EQ(stored("applicationKind"), "powerPoint");
    model->setIsBusy(false);
    model->setIsBusy(false);
    // One notification per write and no comparison with the old value: one write gives 1, and two
    // identical busy writes give 2.
    EXPECT_EQ(flag.count(), 1);
    EXPECT_EQ(busy.count(), 2);
}

TEST_F(RootViewModel, Theme_IndexSelectsStoresAndApplies) {
    const auto model = make({});
    // Index 1 selects light; index 0 further down selects system, which follows the system
    // appearance.
    model->setSelectThemeIndex(1);
    EXPECT_EQ(model->selectedTheme(), ApplicationThemeKind::light);
    EXPECT_EQ(stored("applicationThemeKind"), "light");
    EXPECT_EQ(ThemeSwitch::instance().appearance(), Appearance::light);

    // Setting the theme itself leaves the index as it is.
    model->setSelectedTheme(ApplicationThemeKind::dark);
    EXPECT_EQ(stored("applicationThemeKind"), "dark");
    EXPECT_EQ(ThemeSwitch::instance().appearance(), Appearance::dark);
    // Setting the theme directly does not move the picker, so the index stays 1 while the theme is
    // dark.
    EXPECT_EQ(model->selectThemeIndex(), 1);

    model->setSelectThemeIndex(0);
    EXPECT_EQ(stored("applicationThemeKind"), "system");
    EXPECT_EQ(ThemeSwitch::instance().appearance(), ThemeSwitch::instance().systemAppearance());
}

// Settings that cannot be saved: the first-run defaults written as the model is made are the
// program's, not the user's, and bring no alert; nor does the settings window showing the chosen
// host as it opens; the user's first choice of a theme does, once.
TEST_F(RootViewModel, SettingsThatCannotBeSaved_TheUserHearsOfItAtTheFirstChoice) {
    // A store for this run only keeps values in memory, so stored() still reads them, but every
    // save to the unusable path fails.
    platform.settings = platform::SettingsStore::forThisRunOnly("/nowhere: not usable");
    const auto model =
        std::make_unique<HomeViewModel>(native, *client, std::make_unique<test::FakeJsPage>());
    EXPECT_EQ(stored("applicationKind"), "powerPoint");
    EXPECT_TRUE(platform.dialogs.shownAlerts().empty());
    // Re-selecting the host that is already chosen, as the settings window does when it opens,
    // raises no alert.
    model->setHostSelected(ApplicationKind::powerPoint, true);
    EXPECT_TRUE(platform.dialogs.shownAlerts().empty());
    model->setSelectThemeIndex(2);
    model->setSelectThemeIndex(0);
    // Two failed theme choices produce one alert: the user is told once, at the first choice.
    ASSERT_EQ(platform.dialogs.shownAlerts().size(), 1u);
    EXPECT_EQ(platform.dialogs.shownAlerts().front().title, "Your settings could not be saved");
}

TEST_F(RootViewModel, SidebarFlags_SettingOneWhileTheOtherIsSetLeavesBothClear) {
    const auto model = make({});
    // Trace: tool is set; setting avatar while tool is set clears both; avatar can then be set;
    // setting tool while avatar is set clears both again.
    model->setIsSidebarToolSelected(true);
    EXPECT_TRUE(model->isSidebarToolSelected());
    model->setIsSidebarAvatarSelected(true);
    EXPECT_FALSE(model->isSidebarAvatarSelected());
    EXPECT_FALSE(model->isSidebarToolSelected());
    model->setIsSidebarAvatarSelected(true);
    EXPECT_TRUE(model->isSidebarAvatarSelected());
    model->setIsSidebarToolSelected(true);
    EXPECT_FALSE(model->isSidebarAvatarSelected());
    EXPECT_FALSE(model->isSidebarToolSelected());
}

BrowserWindowCommandConfig command(std::optional<std::string> id, std::string name,
                                   BrowserWindowCommandPosition position) {
    BrowserWindowCommandConfig config;
    config.id = std::move(id);
    config.name = std::move(name);
    config.position = position;
    return config;
}

// A command without a name counts as "", so it can still be compared in order.
std::vector<std::string> names(const HomeViewModel::Commands& commands) {
    std::vector<std::string> result;
    for (const auto& c : commands) {
        result.push_back(c.name.value_or(""));
    }
    return result;
}

TEST_F(RootViewModel, AddCommand_ReplacesBySameIdAndKeepsBothSidesInOrder) {
    using P = BrowserWindowCommandPosition;
    struct Case {
        const char* name;
        std::vector<BrowserWindowCommandConfig> added;
        std::vector<std::string> all;
        std::vector<std::string> left;
        std::vector<std::string> right;
    };
    // Re-adding an id drops the old entry and appends the new one. Two commands without ids count
    // as one id, so "Y" replaces "X". Equal names under different ids are both kept.
    const std::vector<Case> cases{
        {"split by position",
         {command("a", "A", P::left), command("b", "B", P::right), command("c", "C", P::left)},
         {"A", "B", "C"},
         {"A", "C"},
         {"B"}},
        {"a re-registered id moves to the end with its new content",
         {command("a", "A", P::left), command("b", "B", P::right), command("c", "C", P::left),
          command("a", "A2", P::right)},
         {"B", "C", "A2"},
         {"C"},
         {"B", "A2"}},
        {"two commands without ids cannot be registered together",
         {command(std::nullopt, "X", P::left), command(std::nullopt, "Y", P::right)},
         {"Y"},
         {},
         {"Y"}},
        {"the same name under other ids is kept twice",
         {command("a", "Same", P::left), command("b", "Same", P::left)},
         {"Same", "Same"},
         {"Same", "Same"},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto model = make({});
        QSignalSpy left(model.get(), &HomeViewModel::leftCommandsChanged);
        for (const auto& added : c.added) {
            model->addCommand(added);
        }
        EXPECT_EQ(names(model->commands()), c.all);
        EXPECT_EQ(names(model->leftCommands()), c.left);
        EXPECT_EQ(names(model->rightCommands()), c.right);
        // The left list notifies on every add, even when the add only touches the right side or
        // leaves the left list empty.
        EXPECT_EQ(left.count(), static_cast<int>(c.added.size()));
    }
}

}  // namespace
}  // namespace orvane
