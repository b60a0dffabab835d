#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QObject>

#include "app/ApplicationThemeKind.h"
#include "webbridge/BrowserViewModel.h"
#include "bridge/BrowserWindowCommandConfig.h"
#include "host/ApplicationKind.h"

namespace orvane {

class Client;
class JsPage;
class Native;

// The root model of the application, shared by the main window, the settings window and the tool
// windows: the user's appearance and host choice (kept in the user defaults and in the current
// host kind), the library's browser view model, the service client, and the flags and title-bar
// commands that the main window's views and the bridge share.
//
// One lives as long as the application delegate. GUI thread only.
//
// Every write through a setter notifies its change signal and then runs the field's change
// observer, even when the value did not change: the observers keep the radio flags, the stored
// defaults and the appearance in step, and a write of the same value must still do that (writing
// false to the only true host flag turns it back on and stores the host again).
class HomeViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isSidebarHovering READ isSidebarHovering WRITE setIsSidebarHovering NOTIFY
                   isSidebarHoveringChanged)
    Q_PROPERTY(bool hiddenTitle READ hiddenTitle WRITE setHiddenTitle NOTIFY hiddenTitleChanged)
    Q_PROPERTY(bool isSidebarToolSelected READ isSidebarToolSelected WRITE setIsSidebarToolSelected
                   NOTIFY isSidebarToolSelectedChanged)
    Q_PROPERTY(bool isSidebarAvatarSelected READ isSidebarAvatarSelected WRITE
                   setIsSidebarAvatarSelected NOTIFY isSidebarAvatarSelectedChanged)
    Q_PROPERTY(bool isShowTitleBar READ isShowTitleBar WRITE setIsShowTitleBar NOTIFY
                   isShowTitleBarChanged)
    Q_PROPERTY(bool isBusy READ isBusy WRITE setIsBusy NOTIFY isBusyChanged)
    Q_PROPERTY(double progress READ progress WRITE setProgress NOTIFY progressChanged)
    Q_PROPERTY(bool isRelativeToSlide READ isRelativeToSlide WRITE setIsRelativeToSlide NOTIFY
                   isRelativeToSlideChanged)
    Q_PROPERTY(bool isInitialing READ isInitialing WRITE setIsInitialing NOTIFY isInitialingChanged)
    Q_PROPERTY(int selectThemeIndex READ selectThemeIndex WRITE setSelectThemeIndex NOTIFY
                   selectThemeIndexChanged)
    Q_PROPERTY(int selectApplicationKindIndex READ selectApplicationKindIndex WRITE
                   setSelectApplicationKindIndex NOTIFY selectApplicationKindIndexChanged)
    Q_PROPERTY(bool noneSelected READ noneSelected WRITE setNoneSelected NOTIFY noneSelectedChanged)
    Q_PROPERTY(bool pptSelected READ pptSelected WRITE setPptSelected NOTIFY pptSelectedChanged)
    Q_PROPERTY(bool keynoteSelected READ keynoteSelected WRITE setKeynoteSelected NOTIFY
                   keynoteSelectedChanged)
    Q_PROPERTY(orvane::BrowserViewModel* browserManager READ browserManager CONSTANT)

public:
    using Commands = std::vector<BrowserWindowCommandConfig>;

    // Creates the library's browser view model ("libraries", on `libraryPage`, or on a web engine
    // page when none is given), applies the stored theme, writes the first-run defaults and reads
    // the chosen host. No observer runs during creation.
    HomeViewModel(Native& native, Client& client, std::unique_ptr<JsPage> libraryPage = nullptr,
                  QObject* parent = nullptr);
    ~HomeViewModel() override;

    bool isSidebarHovering() const { return m_isSidebarHovering; }
    bool hiddenTitle() const { return m_hiddenTitle; }
    bool isSidebarToolSelected() const { return m_isSidebarToolSelected; }
    bool isSidebarAvatarSelected() const { return m_isSidebarAvatarSelected; }
    bool isShowTitleBar() const { return m_isShowTitleBar; }
    bool isBusy() const { return m_isBusy; }
    double progress() const { return m_progress; }
    bool isRelativeToSlide() const { return m_isRelativeToSlide; }
    bool isInitialing() const { return m_isInitialing; }
    ApplicationThemeKind selectedTheme() const { return m_selectedTheme; }
    int selectThemeIndex() const { return m_selectThemeIndex; }
    int selectApplicationKindIndex() const { return m_selectApplicationKindIndex; }
    bool noneSelected() const { return m_noneSelected; }
    bool pptSelected() const { return m_pptSelected; }
    bool keynoteSelected() const { return m_keynoteSelected; }

    Client& client() const { return m_client; }
    BrowserViewModel* browserManager() const { return m_browserManager; }

    const Commands& commands() const { return m_commands; }
    const Commands& leftCommands() const { return m_leftCommands; }
    const Commands& rightCommands() const { return m_rightCommands; }
    // Takes out every command with the same id (two absent ids are the same id), appends the new
    // one and sets both side lists again, each in the order of `commands`. Holds at most
    // BrowserViewModel::kMaxCommands: past it a command with a new id is refused (false) and
    // nothing changes.
    bool addCommand(const BrowserWindowCommandConfig& command);
    // Takes out every command with the given name (two absent names are the same name) and sets
    // both side lists again.
    void removeCommandsNamed(const std::optional<std::string>& name);

    void setIsSidebarHovering(bool value);
    void setHiddenTitle(bool value);
    // Clears the avatar flag when it is set.
    void setIsSidebarToolSelected(bool value);
    // Clears the tool flag when it is set.
    void setIsSidebarAvatarSelected(bool value);
    void setIsShowTitleBar(bool value);
    void setIsBusy(bool value);
    void setProgress(double value);
    void setIsRelativeToSlide(bool value);
    void setIsInitialing(bool value);
    // Stores the theme's raw value and applies its appearance; the index stays as it is.
    void setSelectedTheme(ApplicationThemeKind theme);
    // Selects the theme at this position of the theme kinds (system, light, dark).
    void setSelectThemeIndex(int index);
    // Raises the host flag at this position of the host kinds (none, powerPoint, keynote).
    void setSelectApplicationKindIndex(int index);
    // The host radio flags. A flag set true clears the other two, stores its host and makes it the
    // current host; the host picker's index follows. No flag can be switched off directly: when
    // none is left true, the written one is set true again.
    void setNoneSelected(bool value);
    void setPptSelected(bool value);
    void setKeynoteSelected(bool value);
    void setHostSelected(ApplicationKind kind, bool value);

    // Applies a theme's appearance to the interface ("system" follows the desktop).
    static void applyAppearance(ApplicationThemeKind theme);

signals:
    void isSidebarHoveringChanged(bool value);
    void hiddenTitleChanged(bool value);
    void isSidebarToolSelectedChanged(bool value);
    void isSidebarAvatarSelectedChanged(bool value);
    void isShowTitleBarChanged(bool value);
    void isBusyChanged(bool value);
    void progressChanged(double value);
    void isRelativeToSlideChanged(bool value);
    void isInitialingChanged(bool value);
    void selectedThemeChanged();
    void selectThemeIndexChanged(int value);
    void selectApplicationKindIndexChanged(int value);
    void noneSelectedChanged(bool value);
    void pptSelectedChanged(bool value);
    void keynoteSelectedChanged(bool value);
    // Fire after every addCommand, also when the content stays the same.
    void commandsChanged();
    void leftCommandsChanged();
    void rightCommandsChanged();

private:
    bool& hostFlag(ApplicationKind kind);
    void hostFlagChanged(ApplicationKind kind);
    void emitHostFlag(ApplicationKind kind);
    void splitCommands();

    Client& m_client;
    bool m_isSidebarHovering = false;
    bool m_hiddenTitle = false;
    bool m_isSidebarToolSelected = false;
    bool m_isSidebarAvatarSelected = false;
    bool m_isShowTitleBar = false;
    bool m_isBusy = false;
    double m_progress = 90.0;
    BrowserViewModel* m_browserManager = nullptr;
    bool m_isRelativeToSlide = false;
    bool m_isInitialing = true;
    Commands m_commands;
    ApplicationThemeKind m_selectedTheme = ApplicationThemeKind::system;
    int m_selectThemeIndex = 0;
    int m_selectApplicationKindIndex = 0;
    bool m_noneSelected = false;
    bool m_pptSelected = false;
    bool m_keynoteSelected = false;
    Commands m_leftCommands;
    Commands m_rightCommands;
};

}  // namespace orvane
