/*
 * Drives HostReadiness and the host objects' readiness checks against a scripted test platform.
 * Each case sets the chosen host, the installed programs, a recording ShellActions and the dialog
 * answers, then runs one check. It then compares the alert shown, the answer passed back, settings
 * and store pages opened, the reminder setting and any save-panel copy. run() holds the shared
 * setup and assertions for the table-driven tests; later tests cover held alerts, the wanted
 * predicate, failed saves, a missing shell, a platform that cannot run scripts, and checks sharing
 * one alert.
 */
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include <gtest/gtest.h>
#include <QTemporaryDir>

#include "host/AppleScriptBase.h"
#include "host/HostReadiness.h"
#include "host/ShellActions.h"
#include "platform/StandardPaths.h"
#include "support/TestPlatform.h"

namespace orvane {
namespace {

using platform::AlertRequest;

// Counts shell calls instead of acting on them. selectNoHost also sets the current kind to none,
// so later checks see no host chosen.
class RecordingShell final : public ShellActions {
public:
    void openSettings() override { ++settingsOpened; }
    void selectNoHost() override {
        ++noHostSelected;
        setCurrentApplicationKind(ApplicationKind::none);
    }
    int settingsOpened = 0;
    int noHostSelected = 0;
};

// Restores the process-wide current host after a test changed it.
struct CurrentKind {
    // Saves the current kind before overriding it, so the destructor can restore it even when an
    // ASSERT returns early.
    explicit CurrentKind(ApplicationKind kind) : m_before(currentApplicationKind()) {
        setCurrentApplicationKind(kind);
    }
    ~CurrentKind() { setCurrentApplicationKind(m_before); }
    ApplicationKind m_before;
};

const std::string kPowerPointStore = "https://apps.apple.com/cn/app/id462062816";
const std::string kKeynoteStore = "https://apps.apple.com/cn/app/id409183694";

const std::string kSettingsMessage = "Choose the presentation program you use in the settings.";

// AlertRequest fields in order: title, message, icon, buttons, checkbox text, checkbox state, and
// a final number. In each builder here that number equals the zero-based position of Cancel. Case
// answers count buttons from 1, so button 1 is the first one.
AlertRequest noHostAlert() {
    return {"Orvane works with PowerPoint or Keynote",
            kSettingsMessage,
            platform::AlertIcon::application,
            std::vector<std::string>{"Open Settings", "Cancel"},
            std::nullopt,
            std::nullopt,
            1};
}

AlertRequest wrongHostAlert(const std::string& name) {
    return {"This needs " + name,
            kSettingsMessage,
            platform::AlertIcon::application,
            std::vector<std::string>{"Open Settings", "Cancel"},
            std::nullopt,
            std::nullopt,
            1};
}

std::string missingMessage(const std::string& name) {
    return "Choose another presentation program in the settings, or get " + name +
           " from the App Store.";
}

// Three buttons: 1 opens settings, 2 opens the store page and 3 cancels.
AlertRequest hostMissingAlert(const std::string& name) {
    return {name + " is not installed",
            missingMessage(name),
            platform::AlertIcon::application,
            std::vector<std::string>{"Open Settings", "Get " + name, "Cancel"},
            std::nullopt,
            std::nullopt,
            2};
}

// Shown for a downloaded file when no host is chosen. The checkbox starts ticked, and the buttons
// are 1 save, 2 settings and 3 cancel.
AlertRequest reminderAlert() {
    return {"Save to This Computer",
            "No presentation program is chosen. Save the file where you like, or choose a "
            "program in the settings to open files directly.",
            platform::AlertIcon::application,
            std::vector<std::string>{"Save to This Computer", "Open Settings", "Cancel"},
            "Save without asking next time",
            true,
            2};
}

// Four buttons: 1 save, 2 settings, 3 store page and 4 cancel. Unlike the reminder, the checkbox
// starts unticked.
AlertRequest downloadedMissingAlert(const std::string& name) {
    return {
        name + " is not installed, so the file cannot be opened",
        missingMessage(name),
        platform::AlertIcon::application,
        std::vector<std::string>{"Save to This Computer", "Open Settings", "Get " + name, "Cancel"},
        "Save without asking next time",
        false,
        3};
}

// The defaults describe a check that answered false and did nothing else. Each case sets only the
// effects it expects, through designated initialisers.
struct Expected {
    bool answer = false;
    int settingsOpened = 0;
    std::vector<std::string> urls = {};
    int noHostSelected = 0;
    bool reminderOff = false;
    bool panel = false;  // the save panel was shown and the file copied
};

// A check in its answering form, for a downloaded file where it takes one.
using Check = std::function<void(const std::string& file, ReadinessAnswer answered)>;

// button is the scripted alert answer, where nullopt means the alert was closed without one.
// ticked is the checkbox state returned with that answer.
struct Case {
    const char* name;
    ApplicationKind current;
    std::vector<ApplicationKind> installed;
    Check check;
    std::optional<AlertRequest> alert;  // none: no alert at all
    std::optional<int> button;
    bool ticked;
    Expected expected;
};

void run(const Case& c) {
    SCOPED_TRACE(c.name);
    test::TestPlatform platform;
    CurrentKind current(c.current);
    // Both the stored host choice and the process-wide current kind are set to c.current.
    platform.chooseHost(std::string(rawValue(c.current)));
    for (const auto kind : c.installed) {
        kind == ApplicationKind::powerPoint ? platform.installPowerPoint()
                                            : platform.installKeynote();
    }
    RecordingShell shell;
    ScopedShellActions scope(&shell);

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::filesystem::path root = folder.path().toStdString();
    const auto file = (root / "Deck.pptx").string();
    // The downloaded file has content, so that a copy of it can be checked.
    std::ofstream(file) << "deck";
    const auto copy = (root / "Saved.pptx").string();

    // Answers are scripted before the check runs, so the alert and save panel answer at once.
    platform.dialogs.answerAlert(c.button, c.ticked);
    platform.dialogs.answerSavePanel(copy);

    // Answered exactly once, after the user's answer has been acted on: a save panel has closed.
    std::vector<bool> answers;
    // Reading the panel count inside the callback shows whether the answer came only after a save
    // panel had closed.
    std::size_t panelsWhenAnswered = 0;
    c.check(file, [&](bool ready) {
        answers.push_back(ready);
        panelsWhenAnswered = platform.dialogs.savePanels().size();
    });
    // Exactly one answer is expected, whatever path the check took.
    EXPECT_EQ(answers, std::vector<bool>{c.expected.answer});
    EXPECT_EQ(panelsWhenAnswered, c.expected.panel ? 1u : 0u);

    const auto alerts = platform.dialogs.alerts();
    if (c.alert) {
        EXPECT_EQ(alerts, std::vector<AlertRequest>{*c.alert});
    } else {
        EXPECT_TRUE(alerts.empty());
    }
    EXPECT_EQ(shell.settingsOpened, c.expected.settingsOpened);
    EXPECT_EQ(platform.workspace.urls(), c.expected.urls);
    EXPECT_EQ(shell.noHostSelected, c.expected.noHostSelected);
    // Only saving with the box ticked stores the text false under the reminder key; otherwise
    // nothing is stored.
    EXPECT_EQ(platform.settings.string(HostReadiness::reminderKey),
              c.expected.reminderOff ? std::optional<std::string>("false") : std::nullopt);
    if (c.expected.panel) {
        // The panel starts in the downloads directory and limits saving to the downloaded file's
        // extension, pptx here.
        const platform::SavePanelRequest panel{"Choose Where to Save",
                                               "Save",
                                               "Save to This Computer",
                                               platform::downloadsDirectory().string(),
                                               {"pptx"}};
        EXPECT_EQ(platform.dialogs.savePanels(), std::vector<platform::SavePanelRequest>{panel});
        EXPECT_TRUE(std::filesystem::exists(copy));
    } else {
        EXPECT_TRUE(platform.dialogs.savePanels().empty());
        EXPECT_FALSE(std::filesystem::exists(copy));
    }
    // None of these checks compiles a script.
    EXPECT_TRUE(platform.scripts.compiled().empty());
}

constexpr auto none = ApplicationKind::none;
constexpr auto powerPoint = ApplicationKind::powerPoint;
constexpr auto keynote = ApplicationKind::keynote;

// There are three entry points. ensureHostReady is called statically, while ensurePowerPoint and
// prepareDownloadedFile are reached through hostObject(kind). Only prepareDownloadedFile uses the
// file path.
Check ready(ApplicationKind kind) {
    return [kind](const std::string&, ReadinessAnswer answered) {
        HostReadiness::ensureHostReady(kind, std::move(answered));
    };
}
Check ensurePowerPointFor(ApplicationKind kind) {
    return [kind](const std::string&, ReadinessAnswer answered) {
        hostObject(kind).ensurePowerPoint(std::move(answered));
    };
}
Check prepareFor(ApplicationKind kind) {
    return [kind](const std::string& file, ReadinessAnswer answered) {
        hostObject(kind).prepareDownloadedFile(file, std::move(answered));
    };
}

TEST(HostReadiness, EnsureHostReadyAlerts) {
    // Asking for none gives the no-host alert. Asking for a host other than the current one gives
    // the wrong-host alert, even when current is none. Asking for the current host when it is not
    // installed gives the missing alert. Closing an alert without a button acts on nothing and
    // answers false.
    const std::vector<Case> cases{
        {"chosen and installed",
         powerPoint,
         {powerPoint},
         ready(powerPoint),
         std::nullopt,
         {},
         false,
         {.answer = true}},
        {"Keynote chosen and installed",
         keynote,
         {keynote},
         ready(keynote),
         std::nullopt,
         {},
         false,
         {.answer = true}},
        {"no host: settings",
         none,
         {powerPoint},
         ready(none),
         noHostAlert(),
         1,
         false,
         {.settingsOpened = 1}},
        {"no host: cancel", none, {}, ready(none), noHostAlert(), 2, false, {}},
        {"no host: closed", none, {}, ready(none), noHostAlert(), std::nullopt, false, {}},
        {"wrong host: settings",
         keynote,
         {powerPoint, keynote},
         ready(powerPoint),
         wrongHostAlert("PowerPoint"),
         1,
         false,
         {.settingsOpened = 1}},
        {"wrong host: cancel",
         keynote,
         {powerPoint},
         ready(powerPoint),
         wrongHostAlert("PowerPoint"),
         2,
         false,
         {}},
        {"wrong host: closed",
         none,
         {powerPoint},
         ready(powerPoint),
         wrongHostAlert("PowerPoint"),
         std::nullopt,
         false,
         {}},
        {"wrong host names Keynote",
         powerPoint,
         {keynote},
         ready(keynote),
         wrongHostAlert("Keynote"),
         2,
         false,
         {}},
        {"missing: settings",
         powerPoint,
         {keynote},
         ready(powerPoint),
         hostMissingAlert("PowerPoint"),
         1,
         false,
         {.settingsOpened = 1}},
        {"missing: store",
         powerPoint,
         {},
         ready(powerPoint),
         hostMissingAlert("PowerPoint"),
         2,
         false,
         {.urls = {kPowerPointStore}}},
        {"missing Keynote: store",
         keynote,
         {},
         ready(keynote),
         hostMissingAlert("Keynote"),
         2,
         false,
         {.urls = {kKeynoteStore}}},
        {"missing: cancel",
         powerPoint,
         {},
         ready(powerPoint),
         hostMissingAlert("PowerPoint"),
         3,
         false,
         {}},
        {"missing: closed is not ready",
         powerPoint,
         {},
         ready(powerPoint),
         hostMissingAlert("PowerPoint"),
         std::nullopt,
         false,
         {}},
    };
    for (const auto& c : cases) {
        run(c);
    }
}

TEST(HostReadiness, EnsurePowerPointAlerts) {
    // A Keynote or no-host object reports PowerPoint missing, the Keynote object even with
    // PowerPoint installed. The store button opens the PowerPoint page whichever host is chosen.
    const std::vector<Case> cases{
        {"PowerPoint chosen and installed",
         powerPoint,
         {powerPoint},
         ensurePowerPointFor(powerPoint),
         std::nullopt,
         {},
         false,
         {.answer = true}},
        {"Keynote object with PowerPoint installed",
         keynote,
         {powerPoint, keynote},
         ensurePowerPointFor(keynote),
         hostMissingAlert("PowerPoint"),
         3,
         false,
         {}},
        {"missing: settings",
         powerPoint,
         {},
         ensurePowerPointFor(powerPoint),
         hostMissingAlert("PowerPoint"),
         1,
         false,
         {.settingsOpened = 1}},
        {"no host: store page of PowerPoint",
         none,
         {},
         ensurePowerPointFor(none),
         hostMissingAlert("PowerPoint"),
         2,
         false,
         {.urls = {kPowerPointStore}}},
        {"Keynote: store page of PowerPoint",
         keynote,
         {keynote},
         ensurePowerPointFor(keynote),
         hostMissingAlert("PowerPoint"),
         2,
         false,
         {.urls = {kPowerPointStore}}},
        {"missing: closed is not ready",
         powerPoint,
         {},
         ensurePowerPointFor(powerPoint),
         hostMissingAlert("PowerPoint"),
         std::nullopt,
         false,
         {}},
    };
    for (const auto& c : cases) {
        run(c);
    }
}

TEST(HostReadiness, PrepareDownloadedFileAlerts) {
    // An installed asked host answers true with no alert, even when no host is current. Choosing
    // save selects no host, shows the panel and answers false after the copy is made. The save
    // button is 1 in both alerts, while settings, store and cancel move one place later in the
    // missing-host alert.
    const std::vector<Case> cases{
        {"PowerPoint installed: insert",
         powerPoint,
         {powerPoint},
         prepareFor(powerPoint),
         std::nullopt,
         {},
         false,
         {.answer = true}},
        {"Keynote installed: insert",
         none,
         {keynote},
         prepareFor(keynote),
         std::nullopt,
         {},
         false,
         {.answer = true}},
        {"reminder: save, box ticked",
         none,
         {},
         prepareFor(none),
         reminderAlert(),
         1,
         true,
         {.noHostSelected = 1, .reminderOff = true, .panel = true}},
        {"reminder: save, box unticked",
         none,
         {},
         prepareFor(none),
         reminderAlert(),
         1,
         false,
         {.noHostSelected = 1, .panel = true}},
        {"reminder: settings",
         none,
         {},
         prepareFor(none),
         reminderAlert(),
         2,
         true,
         {.settingsOpened = 1}},
        {"reminder: cancel", none, {}, prepareFor(none), reminderAlert(), 3, true, {}},
        {"reminder: closed is not ready",
         none,
         {},
         prepareFor(none),
         reminderAlert(),
         std::nullopt,
         true,
         {}},
        {"missing: save, box ticked",
         powerPoint,
         {},
         prepareFor(powerPoint),
         downloadedMissingAlert("PowerPoint"),
         1,
         true,
         {.noHostSelected = 1, .reminderOff = true, .panel = true}},
        {"missing: save, box unticked",
         keynote,
         {},
         prepareFor(keynote),
         downloadedMissingAlert("Keynote"),
         1,
         false,
         {.noHostSelected = 1, .panel = true}},
        {"missing: settings",
         powerPoint,
         {},
         prepareFor(powerPoint),
         downloadedMissingAlert("PowerPoint"),
         2,
         true,
         {.settingsOpened = 1}},
        {"missing: store",
         keynote,
         {powerPoint},
         prepareFor(keynote),
         downloadedMissingAlert("Keynote"),
         3,
         false,
         {.urls = {kKeynoteStore}}},
        {"missing: cancel",
         powerPoint,
         {},
         prepareFor(powerPoint),
         downloadedMissingAlert("PowerPoint"),
         4,
         false,
         {}},
        {"missing: closed",
         powerPoint,
         {},
         prepareFor(powerPoint),
         downloadedMissingAlert("PowerPoint"),
         std::nullopt,
         true,
         {}},
    };
    for (const auto& c : cases) {
        run(c);
    }
}

// What a check answered by the time it returned: the scripted dialogs answer at once.
std::vector<bool> answersOf(const std::function<void(ReadinessAnswer)>& check) {
    std::vector<bool> answers;
    check([&answers](bool ready) { answers.push_back(ready); });
    return answers;
}

// Uses the three-argument prepareDownloadedFile, which has no wanted predicate.
std::vector<bool> prepared(ApplicationKind kind, const std::string& file) {
    return answersOf([&](ReadinessAnswer answered) {
        HostReadiness::prepareDownloadedFile(kind, file, std::move(answered));
    });
}

// Each save, cancel or failure path below answers false exactly once.
const std::vector<bool> kNotReady{false};

// The tools act only on a host ready without asking: any alert means not now, and its answer
// still does what the user chose.
TEST(HostReadiness, TheToolsFormIsReadyOnlyWithoutAsking) {
    struct Case {
        const char* name;
        ApplicationKind current;
        std::vector<ApplicationKind> installed;
        ApplicationKind asked;
        std::optional<int> button;
        bool ready;
        std::size_t alerts;
        int settingsOpened;
    };
    // Without a callback, ensureHostReady returns whether the host was ready. Any alert gives
    // false, yet its answer, here settings, is still carried out.
    const std::vector<Case> cases{
        {"ready", powerPoint, {powerPoint}, powerPoint, std::nullopt, true, 0, 0},
        {"no host: settings", none, {powerPoint}, none, 1, false, 1, 1},
        {"wrong host: settings", keynote, {powerPoint}, powerPoint, 1, false, 1, 1},
        {"missing: settings", powerPoint, {}, powerPoint, 1, false, 1, 1},
        {"missing: closed without a button", powerPoint, {}, powerPoint, std::nullopt, false, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TestPlatform platform;
        CurrentKind current(c.current);
        platform.chooseHost(std::string(rawValue(c.current)));
        for (const auto kind : c.installed) {
            kind == powerPoint ? platform.installPowerPoint() : platform.installKeynote();
        }
        RecordingShell shell;
        ScopedShellActions scope(&shell);
        platform.dialogs.answerAlert(c.button);
        EXPECT_EQ(HostReadiness::ensureHostReady(c.asked), c.ready);
        EXPECT_EQ(platform.dialogs.alerts().size(), c.alerts);
        EXPECT_EQ(shell.settingsOpened, c.settingsOpened);
    }
}

// A downloaded file in a folder of its own, removed afterwards.
struct DownloadedFile {
    // Creates the file inside a fresh temporary folder. Everything in that folder goes when the
    // object is destroyed.
    explicit DownloadedFile(const std::string& name) {
        root = folder.path().toStdString();
        path = (root / name).string();
        std::ofstream(path) << "downloaded";
    }
    // Reads the whole file as text, for comparing copies.
    std::string read(const std::filesystem::path& file) const {
        std::ifstream in(file);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    QTemporaryDir folder;
    std::filesystem::path root;
    std::string path;
};

TEST(HostReadiness, ReminderSwitchedOffGoesStraightToThePanel) {
    test::TestPlatform platform;
    RecordingShell shell;
    ScopedShellActions scope(&shell);
    CurrentKind current(none);
    DownloadedFile file("Theme.thmx");
    // The text false switches the reminder off, so no alert is shown.
    platform.settings.setString(HostReadiness::reminderKey, "false");
    // The cancelled panel means no copy is made, which is why the folder later holds only the
    // downloaded file.
    platform.dialogs.cancelSavePanel();

    EXPECT_EQ(prepared(none, file.path), kNotReady);
    EXPECT_TRUE(platform.dialogs.alerts().empty());
    ASSERT_EQ(platform.dialogs.savePanels().size(), 1u);
    // File types come from the downloaded file's extension, thmx here.
    EXPECT_EQ(platform.dialogs.savePanels()[0].fileTypes, std::vector<std::string>{"thmx"});
    // No host is selected on the way to the panel, even though the panel was then cancelled.
    EXPECT_EQ(shell.noHostSelected, 1);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(file.root),
                            std::filesystem::directory_iterator()),
              1);
}

// A file whose asker has gone while the user was asked (its page navigated away) is not offered
// for saving, on each way to the panel; one still wanted is.
TEST(HostReadiness, AFileNoLongerWantedIsNotOfferedForSaving) {
    struct Case {
        const char* name;
        ApplicationKind kind;
        bool reminderOff;
        std::optional<int> button;  // the alert's answer; none: no alert comes
    };
    // A nullopt button means no alert comes: with the reminder off, the flow goes straight to the
    // panel.
    const std::vector<Case> cases{
        {"no host, the reminder answered with save", none, false, 1},
        {"no host, the reminder switched off", none, true, std::nullopt},
        {"host missing, answered with save", powerPoint, false, 1},
    };
    for (const auto& c : cases) {
        for (const bool stillWanted : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (stillWanted ? ", wanted" : ", no longer wanted"));
            test::TestPlatform platform;
            RecordingShell shell;
            ScopedShellActions scope(&shell);
            CurrentKind current(c.kind);
            platform.chooseHost(std::string(rawValue(c.kind)));
            DownloadedFile file("Deck.pptx");
            if (c.reminderOff) {
                platform.settings.setString(HostReadiness::reminderKey, "false");
            }
            // Held alerts stay pending until answerHeldAlert, so the predicate can change while
            // the alert is up.
            platform.dialogs.holdAlerts(true);
            platform.dialogs.cancelSavePanel();
            // Without an alert the page is gone before the check; with one, while it is up.
            bool wanted = c.button ? true : stillWanted;
            std::vector<bool> answers;
            // The fourth argument is asked whether the file is still wanted; a save panel appears
            // only when it returns true.
            HostReadiness::prepareDownloadedFile(
                c.kind, file.path, [&](bool ready) { answers.push_back(ready); },
                [&] { return wanted; });
            if (c.button) {
                // No answer arrives before the held alert is answered.
                EXPECT_TRUE(answers.empty());
                // The predicate changes while the alert is still up, as when the asking page has
                // navigated away.
                wanted = stillWanted;
                EXPECT_TRUE(platform.dialogs.answerHeldAlert(c.button));
            }
            // The check answers false either way; only whether the panel appears depends on the
            // predicate.
            EXPECT_EQ(answers, kNotReady);
            EXPECT_EQ(platform.dialogs.alerts().size(), c.button ? 1u : 0u);
            EXPECT_EQ(platform.dialogs.savePanels().size(), stillWanted ? 1u : 0u);
        }
    }
}

TEST(HostReadiness, ReminderShowsForAnyStoredValueButFalseText) {
    // Here 'true', 'False' with a capital and a boolean false all leave the reminder showing.
    // Button 3 cancels it.
    for (const auto& stored : std::vector<platform::SettingsStore::Value>{
             std::string("true"), std::string("False"), false}) {
        test::TestPlatform platform;
        platform.settings.setValue(HostReadiness::reminderKey, stored);
        platform.dialogs.answerAlert(3);
        // The path need not exist, since cancelling stops before any copy is made.
        EXPECT_EQ(prepared(none, "/tmp/x.pptx"), kNotReady);
        EXPECT_EQ(platform.dialogs.alerts().size(), 1u);
    }
}

std::size_t entriesIn(const std::filesystem::path& folder) {
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(folder),
                                                  std::filesystem::directory_iterator()));
}

TEST(HostReadiness, SavingOverAnExistingFileReplacesIt) {
    // The save panel asked the user to confirm replacing the file before it answered.
    test::TestPlatform platform;
    RecordingShell shell;
    ScopedShellActions scope(&shell);
    DownloadedFile file("Deck.pptx");
    const auto existing = file.root / "Existing.pptx";
    std::ofstream(existing) << "an older and longer text that is replaced";
    // Button 1 saves with the box unticked, so no setting is stored.
    platform.dialogs.answerAlert(1, false);
    platform.dialogs.answerSavePanel(existing.string());

    EXPECT_EQ(prepared(none, file.path), kNotReady);
    // The older, longer content is wholly replaced, with no tail of it left after the new text.
    EXPECT_EQ(file.read(existing), "downloaded");
    // Nothing is left beside it, and the user is told nothing.
    EXPECT_EQ(entriesIn(file.root), 2u);
    EXPECT_TRUE(platform.dialogs.shownAlerts().empty());
}

TEST(HostReadiness, AFailedSaveTellsTheUserAndLeavesTheTargetAlone) {
    struct Case {
        const char* name;
        std::function<std::filesystem::path(const DownloadedFile&)> target;
        std::function<void(const DownloadedFile&)> prepare;
    };
    // Each target makes the copy fail: a parent folder that is missing, a folder standing at the
    // target name, or a source removed before saving.
    const std::vector<Case> cases{
        {"a folder that does not exist",
         [](const DownloadedFile& file) { return file.root / "gone" / "Copy.pptx"; },
         [](const DownloadedFile&) {}},
        {"a folder where the file should be",
         [](const DownloadedFile& file) { return file.root / "Folder.pptx"; },
         [](const DownloadedFile& file) {
             std::filesystem::create_directory(file.root / "Folder.pptx");
         }},
        {"the downloaded file is gone",
         [](const DownloadedFile& file) { return file.root / "Copy.pptx"; },
         [](const DownloadedFile& file) { std::filesystem::remove(file.path); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TestPlatform platform;
        RecordingShell shell;
        ScopedShellActions scope(&shell);
        DownloadedFile file("Deck.pptx");
        c.prepare(file);
        const auto target = c.target(file);
        platform.dialogs.answerAlert(1, false);
        platform.dialogs.answerSavePanel(target.string());

        EXPECT_EQ(prepared(none, file.path), kNotReady);
        // shownAlerts holds messages told to the user, apart from the alerts that ask a question.
        // A failure adds one such message naming the full target path.
        EXPECT_EQ(platform.dialogs.shownAlerts(),
                  (std::vector<test::ScriptedDialogs::ShownAlert>{
                      {"Something went wrong",
                       "The file could not be saved as " + target.string() + "."}}));
        // In the folder case the directory remains, so the check is for a regular file rather than
        // for existence.
        EXPECT_FALSE(std::filesystem::is_regular_file(target));
    }
}

TEST(HostReadiness, AFileWithoutExtensionMaySaveAsAnyType) {
    test::TestPlatform platform;
    RecordingShell shell;
    ScopedShellActions scope(&shell);
    DownloadedFile file("README");
    const auto target = file.root / "Copy";
    platform.dialogs.answerAlert(1, false);
    platform.dialogs.answerSavePanel(target.string());

    EXPECT_EQ(prepared(none, file.path), kNotReady);
    ASSERT_EQ(platform.dialogs.savePanels().size(), 1u);
    // Without an extension the panel gets no file types, and the copy takes whatever name was
    // chosen.
    EXPECT_TRUE(platform.dialogs.savePanels()[0].fileTypes.empty());
    EXPECT_EQ(file.read(target), "downloaded");
}

TEST(HostReadiness, WithoutTheShellTheSettingsAndTheSaveStepAreSkipped) {
    struct Case {
        const char* name;
        ApplicationKind kind;
        int button;
    };
    const std::vector<Case> cases{
        {"reminder: save", none, 1},
        {"reminder: settings", none, 2},
        {"missing: save", powerPoint, 1},
        {"missing: settings", powerPoint, 2},
    };
    for (const auto& c : cases) {
        test::TestPlatform platform;
        // With a null shell, neither the settings window nor the save panel can be shown. Save and
        // settings therefore do nothing beyond answering false.
        ScopedShellActions scope(nullptr);
        DownloadedFile file("Deck.pptx");
        platform.dialogs.answerAlert(c.button, true);
        platform.dialogs.answerSavePanel((file.root / "Copy.pptx").string());

        EXPECT_EQ(prepared(c.kind, file.path), kNotReady) << c.name;
        EXPECT_TRUE(platform.dialogs.savePanels().empty()) << c.name;
        EXPECT_FALSE(std::filesystem::exists(file.root / "Copy.pptx")) << c.name;
        // The box was ticked with "save": the choice is kept even though nothing was saved.
        EXPECT_EQ(platform.settings.string(HostReadiness::reminderKey).has_value(), c.button == 1)
            << c.name;
    }
}

// Where no script runner exists, every check that needs a host says so once, plainly, with OK
// alone: no store button, no settings loop. Saving a file without a host still works.
TEST(HostReadiness, WithoutAScriptRunnerOneAlertSaysSo) {
    // The buttons, the checkbox and the final number are all nullopt.
    const AlertRequest noRunner{
        "No presentation program can be used on this system",
        "The tools work with PowerPoint or Keynote on macOS. This system cannot drive a "
        "presentation program.",
        platform::AlertIcon::application,
        std::nullopt,
        std::nullopt,
        std::nullopt,
        std::nullopt};
    struct Case {
        const char* name;
        ApplicationKind chosen;
        std::function<void(ReadinessAnswer)> check;
        std::optional<AlertRequest> alert;
    };
    const std::string file = "/tmp/Deck.pptx";
    // Each host-needing check here gets the no-runner alert, though both programs are installed.
    // The no-host downloaded file still gets the save reminder.
    const std::vector<Case> cases{
        {"a tool with PowerPoint chosen", powerPoint,
         [](ReadinessAnswer a) { HostReadiness::ensureHostReady(powerPoint, std::move(a)); },
         noRunner},
        {"a tool with Keynote chosen", keynote,
         [](ReadinessAnswer a) { HostReadiness::ensureHostReady(keynote, std::move(a)); },
         noRunner},
        {"a tool with no host chosen", none,
         [](ReadinessAnswer a) { HostReadiness::ensureHostReady(none, std::move(a)); }, noRunner},
        {"a colour scheme", keynote,
         [](ReadinessAnswer a) { HostReadiness::ensurePowerPoint(keynote, std::move(a)); },
         noRunner},
        {"a downloaded file for PowerPoint", powerPoint,
         [&](ReadinessAnswer a) {
             HostReadiness::prepareDownloadedFile(powerPoint, file, std::move(a));
         },
         noRunner},
        {"a downloaded file without a host: the save reminder", none,
         [&](ReadinessAnswer a) { HostReadiness::prepareDownloadedFile(none, file, std::move(a)); },
         reminderAlert()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TestPlatform platform;
        // Both programs are installed while the runner is off, so the outcome cannot come from a
        // missing program.
        platform.scripts.setCanRun(false);
        platform.installPowerPoint();
        platform.installKeynote();
        CurrentKind current(c.chosen);
        RecordingShell shell;
        ScopedShellActions scope(&shell);
        platform.dialogs.answerAlert(1);
        EXPECT_EQ(answersOf(c.check), kNotReady);
        ASSERT_EQ(platform.dialogs.alerts().size(), 1u);
        EXPECT_EQ(platform.dialogs.alerts()[0], *c.alert);
        EXPECT_TRUE(platform.workspace.urls().empty());
        EXPECT_TRUE(platform.scripts.executed().empty());
        // The settings and no-host counts are checked only for the no-runner alert, because button
        // 1 on the reminder means save.
        if (c.alert == noRunner) {
            EXPECT_EQ(shell.settingsOpened, 0);
            EXPECT_EQ(shell.noHostSelected, 0);
        }
    }
}

// Checks that asked while another alert was up share one alert: the user's choice is acted on
// once (one store page, one settings window), and every check is answered.
TEST(HostReadiness, ChecksSharingOneAlertActOnTheChoiceOnceAndAnswerEach) {
    for (const int button : {1, 2}) {
        SCOPED_TRACE(button);
        test::TestPlatform platform;
        CurrentKind current(powerPoint);
        platform.chooseHost(std::string(rawValue(powerPoint)));
        RecordingShell shell;
        ScopedShellActions scope(&shell);
        // Alerts are held, so 'another' stays up while the three checks ask.
        platform.dialogs.holdAlerts(true);
        AlertRequest another;
        another.title = "Another alert";
        platform.dialogs.runAlert(another);
        std::vector<bool> answers;
        // PowerPoint is chosen but not installed, so each check wants the missing-host alert. With
        // another alert already up, the three share a single one.
        for (int check = 0; check < 3; ++check) {
            HostReadiness::ensureHostReady(powerPoint,
                                           [&answers](bool ready) { answers.push_back(ready); });
        }
        // The first held alert is 'another'. The second is the shared missing-host alert, answered
        // with settings (1) or store (2).
        ASSERT_TRUE(platform.dialogs.answerHeldAlert(1));
        ASSERT_TRUE(platform.dialogs.answerHeldAlert(button));
        EXPECT_EQ(platform.dialogs.alerts().size(), 2u);
        // All three checks are answered false, while the chosen action happens only once.
        EXPECT_EQ(answers, (std::vector<bool>{false, false, false}));
        EXPECT_EQ(shell.settingsOpened, button == 1 ? 1 : 0);
        EXPECT_EQ(platform.workspace.urls(), button == 2
                                                 ? std::vector<std::string>{kPowerPointStore}
                                                 : std::vector<std::string>{});
    }
}

TEST(HostReadiness, StorePages) {
    EXPECT_EQ(HostReadiness::appStorePageUrl(powerPoint), kPowerPointStore);
    EXPECT_EQ(HostReadiness::appStorePageUrl(keynote), kKeynoteStore);
    // No host has no store page, and opening the page for none opens nothing.
    EXPECT_EQ(HostReadiness::appStorePageUrl(none), "");
    test::TestPlatform platform;
    HostReadiness::openAppStorePage(none);
    EXPECT_TRUE(platform.workspace.urls().empty());
}

}  // namespace
}  // namespace orvane
