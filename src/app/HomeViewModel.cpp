/*
 * Implements the root model. The constructor builds the library's browser view model, restores the
 * theme and the host from the settings store and writes the first-run defaults, setting fields
 * directly so that no signal fires. After that, each setter writes its field, notifies and runs
 * its observer. The three host flags act as radio buttons: setHostSelected, hostFlag and
 * hostFlagChanged call one another so that one of them stays true and that host is stored. The
 * command list is kept whole in m_commands, and splitCommands rebuilds the left and right lists
 * from it after every change.
 */
#include "app/HomeViewModel.h"

#include <algorithm>

#include "webbridge/BrowserViewModel.h"
#include "bridge/JsPage.h"
#include "platform/Services.h"
#include "ui/ThemeSwitch.h"

namespace orvane {

namespace {

// Keys in the settings store. The first-run key holds "false" once the defaults have been written.
constexpr const char* kThemeKey = "applicationThemeKind";
constexpr const char* kHostKey = "applicationKind";
constexpr const char* kFirstRunKey = "Orvane.NoUserDefault.applicationKind";

// Turns a picker index into its case, or nullopt when it is out of range: with three cases, -1 and
// 3 both give nullopt.
template <class E>
std::optional<E> caseAt(int index) {
    const auto cases = allCases<E>();
    if (index < 0 || static_cast<std::size_t>(index) >= cases.size()) {
        return std::nullopt;
    }
    return cases[static_cast<std::size_t>(index)];
}

}  // namespace

HomeViewModel::HomeViewModel(Native& native, Client& client, std::unique_ptr<JsPage> libraryPage,
                             QObject* parent)
    : QObject(parent), m_client(client) {
    // Parented to this model, so Qt deletes it together with the model.
    m_browserManager = new BrowserViewModel(native, "libraries", std::move(libraryPage), this);

    auto& settings = platform::settings();
    const auto storedTheme = settings.string(kThemeKey);
    // A missing or unknown stored value falls back to following the system.
    const auto theme =
        (storedTheme ? fromRawValue<ApplicationThemeKind>(*storedTheme) : std::nullopt)
            .value_or(ApplicationThemeKind::system);
    m_selectedTheme = theme;
    // Applied directly instead of through setSelectedTheme, so nothing is written back and no
    // signal fires while the model is being built.
    applyAppearance(theme);
    m_selectThemeIndex = static_cast<int>(caseIndex(theme));

    // Runs when the key is absent or holds anything other than "false", so the defaults are
    // written once.
    if (settings.string(kFirstRunKey) != std::optional<std::string>("false")) {
        // The program's defaults, not a choice of the user's.
        settings.setString(kFirstRunKey, "false", platform::SettingsStore::ChangedBy::program);
        settings.setString(kHostKey, std::string(rawValue(ApplicationKind::powerPoint)),
                           platform::SettingsStore::ChangedBy::program);
    }

    const auto storedHost = settings.string(kHostKey);
    // A missing or unknown stored host reads as none.
    const auto host = (storedHost ? fromRawValue<ApplicationKind>(*storedHost) : std::nullopt)
                          .value_or(ApplicationKind::none);
    // Set directly, so the other two flags keep their false defaults and the host is not stored
    // again.
    hostFlag(host) = true;
    m_selectApplicationKindIndex = static_cast<int>(caseIndex(host));
    setCurrentApplicationKind(host);
}

HomeViewModel::~HomeViewModel() = default;

void HomeViewModel::applyAppearance(ApplicationThemeKind theme) {
    auto& themeSwitch = ThemeSwitch::instance();
    switch (theme) {
        case ApplicationThemeKind::system:
            themeSwitch.followSystem();
            return;
        case ApplicationThemeKind::light:
            themeSwitch.setAppearance(Appearance::light);
            return;
        case ApplicationThemeKind::dark:
            themeSwitch.setAppearance(Appearance::dark);
            return;
    }
}

// Replacing a command with an existing id is allowed even at the limit; only a new id is refused
// there.
bool HomeViewModel::addCommand(const BrowserWindowCommandConfig& command) {
    const auto sameId = [&](const BrowserWindowCommandConfig& entry) {
        return entry.id == command.id;
    };
    if (!std::ranges::any_of(m_commands, sameId) &&
        m_commands.size() >= BrowserViewModel::kMaxCommands) {
        return false;
    }
    // Erasing before appending moves a replaced command to the end, so it comes last in its side
    // list too.
    std::erase_if(m_commands, sameId);
    m_commands.push_back(command);
    splitCommands();
    return true;
}

void HomeViewModel::removeCommandsNamed(const std::optional<std::string>& name) {
    std::erase_if(m_commands,
                  [&](const BrowserWindowCommandConfig& entry) { return entry.name == name; });
    splitCommands();
}

void HomeViewModel::splitCommands() {
    m_leftCommands.clear();
    m_rightCommands.clear();
    // Any position other than left goes to the right list.
    for (const auto& entry : m_commands) {
        (entry.position == BrowserWindowCommandPosition::left ? m_leftCommands : m_rightCommands)
            .push_back(entry);
    }
    emit commandsChanged();
    emit leftCommandsChanged();
    emit rightCommandsChanged();
}

void HomeViewModel::setIsSidebarHovering(bool value) {
    m_isSidebarHovering = value;
    emit isSidebarHoveringChanged(value);
}

void HomeViewModel::setHiddenTitle(bool value) {
    m_hiddenTitle = value;
    emit hiddenTitleChanged(value);
}

void HomeViewModel::setIsSidebarToolSelected(bool value) {
    m_isSidebarToolSelected = value;
    emit isSidebarToolSelectedChanged(value);
    if (m_isSidebarAvatarSelected) {
        setIsSidebarAvatarSelected(false);
    }
}

void HomeViewModel::setIsSidebarAvatarSelected(bool value) {
    m_isSidebarAvatarSelected = value;
    emit isSidebarAvatarSelectedChanged(value);
    if (m_isSidebarToolSelected) {
        setIsSidebarToolSelected(false);
    }
}

void HomeViewModel::setIsShowTitleBar(bool value) {
    m_isShowTitleBar = value;
    emit isShowTitleBarChanged(value);
}

void HomeViewModel::setIsBusy(bool value) {
    m_isBusy = value;
    emit isBusyChanged(value);
}

void HomeViewModel::setProgress(double value) {
    m_progress = value;
    emit progressChanged(value);
}

void HomeViewModel::setIsRelativeToSlide(bool value) {
    m_isRelativeToSlide = value;
    emit isRelativeToSlideChanged(value);
}

void HomeViewModel::setIsInitialing(bool value) {
    m_isInitialing = value;
    emit isInitialingChanged(value);
}

// The index is left as it is, so a caller that wants the picker to follow must set it as well.
void HomeViewModel::setSelectedTheme(ApplicationThemeKind theme) {
    m_selectedTheme = theme;
    emit selectedThemeChanged();
    platform::settings().setString(kThemeKey, std::string(rawValue(theme)));
    applyAppearance(theme);
}

// An out-of-range index changes nothing and emits nothing.
void HomeViewModel::setSelectThemeIndex(int index) {
    const auto theme = caseAt<ApplicationThemeKind>(index);
    if (!theme) {
        return;
    }
    m_selectThemeIndex = index;
    emit selectThemeIndexChanged(index);
    setSelectedTheme(*theme);
}

void HomeViewModel::setSelectApplicationKindIndex(int index) {
    const auto kind = caseAt<ApplicationKind>(index);
    if (!kind) {
        return;
    }
    m_selectApplicationKindIndex = index;
    emit selectApplicationKindIndexChanged(index);
    // Only ever raises a flag; the flag's observer then clears the other two.
    setHostSelected(*kind, true);
}

void HomeViewModel::setNoneSelected(bool value) {
    setHostSelected(ApplicationKind::none, value);
}

void HomeViewModel::setPptSelected(bool value) {
    setHostSelected(ApplicationKind::powerPoint, value);
}

void HomeViewModel::setKeynoteSelected(bool value) {
    setHostSelected(ApplicationKind::keynote, value);
}

// The flag is written and its signal emitted before the observer runs, so listeners see the raw
// write first.
void HomeViewModel::setHostSelected(ApplicationKind kind, bool value) {
    hostFlag(kind) = value;
    emitHostFlag(kind);
    hostFlagChanged(kind);
}

// none, and any value not listed, lands on m_noneSelected.
bool& HomeViewModel::hostFlag(ApplicationKind kind) {
    switch (kind) {
        case ApplicationKind::powerPoint:
            return m_pptSelected;
        case ApplicationKind::keynote:
            return m_keynoteSelected;
        case ApplicationKind::none:
            break;
    }
    return m_noneSelected;
}

void HomeViewModel::emitHostFlag(ApplicationKind kind) {
    switch (kind) {
        case ApplicationKind::none:
            emit noneSelectedChanged(m_noneSelected);
            return;
        case ApplicationKind::powerPoint:
            emit pptSelectedChanged(m_pptSelected);
            return;
        case ApplicationKind::keynote:
            emit keynoteSelectedChanged(m_keynoteSelected);
            return;
    }
}

// With only ppt true, writing false to it emits pptSelectedChanged(false). No flag is then left
// true, so the last step here sets ppt true again, which emits true, clears the others and stores
// powerPoint once more.
void HomeViewModel::hostFlagChanged(ApplicationKind kind) {
    if (hostFlag(kind)) {
        for (const auto other : allCases<ApplicationKind>()) {
            if (other != kind) {
                setHostSelected(other, false);
            }
        }
        platform::settings().setString(kHostKey, std::string(rawValue(kind)));
        setCurrentApplicationKind(kind);
        // The host picker shows the chosen host however it was chosen (settings command,
        // readiness check). Written without its observer, which would raise the flag again.
        const int index = static_cast<int>(caseIndex(kind));
        // Emitted only when the index moves, so a repeated choice does not redraw the picker.
        if (m_selectApplicationKindIndex != index) {
            m_selectApplicationKindIndex = index;
            emit selectApplicationKindIndexChanged(index);
        }
    }
    // The clearing calls above each reach this check with the chosen flag already true, so only a
    // false write to the last true flag restores it.
    if (!m_noneSelected && !m_pptSelected && !m_keynoteSelected) {
        setHostSelected(kind, true);
    }
}

}  // namespace orvane
