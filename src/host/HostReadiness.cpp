#include "host/HostReadiness.h"

#include <functional>

#include <QFile>
#include <QSaveFile>

#include "host/Keynote.h"
#include "host/PowerPoint.h"
#include "host/ShellActions.h"
#include "platform/Localization.h"
#include "platform/Log.h"
#include "platform/Services.h"
#include "platform/StandardPaths.h"

namespace orvane {

namespace {

using platform::localized;
using platform::localizedFormat;

// What the user did with an alert: the button (1, 2, 3 or none) and the suppression box.
using Answered = std::function<void(std::optional<int> button, bool suppressed)>;

// Queues the alert; `then` runs once it is answered.
void ask(platform::AlertRequest request, Answered then = {}) {
    platform::dialogs().runAlert(std::move(request),
                                 [then = std::move(then)](const platform::AlertAnswer& answer) {
                                     if (then) {
                                         then(answer.button, answer.suppressed);
                                     }
                                 });
}

void openSettings() {
    if (auto* shell = shellActions()) {
        shell->openSettings();
    }
}

std::optional<std::filesystem::path> downloadsFolder() {
    auto folder = platform::downloadsDirectory();
    if (folder.empty()) {
        return std::nullopt;
    }
    return folder;
}

void switchReminderOff() {
    platform::settings().setString(HostReadiness::reminderKey, "false");
}

constexpr auto kAppIcon = platform::AlertIcon::application;

// Asks the user to choose a host in the settings.
platform::AlertRequest chooseHostAlert(std::string title) {
    return {std::move(title),
            localized("Dialog.NeedSetInteractiveProgram"),
            kAppIcon,
            std::vector<std::string>{localized("Dialog.SetInteractiveProgramButton"),
                                     localized("Dialog.Cancel")},
            std::nullopt,
            std::nullopt,
            1};
}

platform::AlertRequest noHostAlert() {
    return chooseHostAlert(localized("Dialog.SupportTwoInteractiveProgram"));
}

platform::AlertRequest wrongHostAlert(const std::string& name) {
    return chooseHostAlert(localizedFormat("Dialog.NeedInteractiveProgram", {name}));
}

std::string hostMissingMessage(const std::string& name) {
    return localized("Dialog.SetDefaultInteractiveProgram") + "," +
           localizedFormat("Dialog.DownloadDirectly", {name});
}

platform::AlertRequest hostMissingAlert(const std::string& name) {
    return {localizedFormat("Dialog.NotInstalled", {name}),
            hostMissingMessage(name),
            kAppIcon,
            std::vector<std::string>{localized("Dialog.SetInteractiveProgramButton"),
                                     localizedFormat("Dialog.DownloadButton", {name}),
                                     localized("Dialog.Cancel")},
            std::nullopt,
            std::nullopt,
            2};
}

platform::AlertRequest saveLocallyReminder() {
    return {localized("Dialog.DownloadResourcesToLocal"),
            localized("Dialog.IfYouNeedOpenDirectly"),
            kAppIcon,
            std::vector<std::string>{localized("Dialog.DownloadResourcesToLocal"),
                                     localized("Dialog.SetInteractiveProgramButton"),
                                     localized("Dialog.Cancel")},
            localized("Dialog.DownloadWithoutReminding"),
            true,
            2};
}

platform::AlertRequest downloadedFileHostMissingAlert(const std::string& name) {
    return {localizedFormat("Dialog.NotInstalled", {name}) + "," + localized("Dialog.CannotOpen"),
            hostMissingMessage(name),
            kAppIcon,
            std::vector<std::string>{localized("Dialog.DownloadResourcesToLocal"),
                                     localized("Dialog.SetInteractiveProgramButton"),
                                     localizedFormat("Dialog.DownloadButton", {name}),
                                     localized("Dialog.Cancel")},
            localized("Dialog.DownloadWithoutReminding"),
            false,
            3};
}

// Where no script can run at all, no host can be chosen or got that would help: one alert says so.
bool scriptsCannotRun() {
    if (platform::scriptService().canRun()) {
        return false;
    }
    platform::AlertRequest request;
    request.title = localized("Dialog.NoScriptRunner");
    request.message = localized("Dialog.NoScriptRunnerMessage");
    ask(std::move(request));
    return true;
}

// The not-installed alert, answered with the settings, the store page, or nothing.
void askHostMissing(ApplicationKind kind) {
    const auto name = localizedName(kind);
    ask(hostMissingAlert(name), [kind](std::optional<int> button, bool) {
        if (button == 1) {
            openSettings();
        } else if (button == 2) {
            HostReadiness::openAppStorePage(kind);
        }
    });
}

// Copies the file over the target in one step: a temporary beside the target, renamed over it
// once complete, so the target is either the old file or the whole copy. The reason on failure.
std::optional<std::string> replaceWithCopy(const std::string& file, const std::string& target) {
    QFile source(QString::fromStdString(file));
    if (!source.open(QIODevice::ReadOnly)) {
        return source.errorString().toStdString();
    }
    QSaveFile copy(QString::fromStdString(target));
    if (!copy.open(QIODevice::WriteOnly)) {
        return copy.errorString().toStdString();
    }
    constexpr qint64 kChunk = 1 << 20;
    while (!source.atEnd()) {
        const QByteArray chunk = source.read(kChunk);
        if (chunk.isEmpty() && source.error() != QFileDevice::NoError) {
            copy.cancelWriting();
            return source.errorString().toStdString();
        }
        if (copy.write(chunk) != chunk.size()) {
            copy.cancelWriting();
            return copy.errorString().toStdString();
        }
    }
    if (!copy.commit()) {
        return copy.errorString().toStdString();
    }
    return std::nullopt;
}

// Steps after "no host" became the chosen host: the panel and the copy, in turn with the alerts.
void offerCopyNow(const std::string& file, const std::filesystem::path& downloads) {
    const auto extension = std::filesystem::path(file).extension().string();
    std::vector<std::string> types;
    if (extension.size() > 1) {
        types.push_back(extension.substr(1));
    }
    const auto answer = platform::dialogs().runSavePanel(
        {localized("Dialog.ChooseSaveWhere"), localized("Dialog.Confirm"),
         localized("Dialog.DownloadResourcesToLocal"), downloads.string(), types});
    if (answer.cancelled || !answer.path) {
        return;
    }
    // The panel has asked before answering a file that exists: the copy replaces it.
    if (const auto error = replaceWithCopy(file, *answer.path)) {
        ORVANE_LOG_ERROR(platform::formatErrorMessage("fail to save " + *answer.path, *error));
        platform::dialogs().showAlert(localized("Global.Error.Title"),
                                      localizedFormat("Dialog.SaveFailed", {*answer.path}));
    }
}

void offerCopy(const std::string& file, const std::filesystem::path& downloads) {
    platform::dialogs().runInTurn([file, downloads] { offerCopyNow(file, downloads); });
}

}  // namespace

bool HostReadiness::isInstalled(ApplicationKind kind) {
    switch (kind) {
        case ApplicationKind::powerPoint:
            return PowerPoint::isInstalled();
        case ApplicationKind::keynote:
            return Keynote::isInstalled();
        case ApplicationKind::none:
            break;
    }
    return false;
}

std::string HostReadiness::appStorePageUrl(ApplicationKind kind) {
    switch (kind) {
        case ApplicationKind::powerPoint:
            return std::string(appStoreSite) + "/cn/app/id462062816";
        case ApplicationKind::keynote:
            return std::string(appStoreSite) + "/cn/app/id409183694";
        case ApplicationKind::none:
            break;
    }
    return {};
}

void HostReadiness::openAppStorePage(ApplicationKind kind) {
    const auto url = appStorePageUrl(kind);
    if (!url.empty()) {
        platform::workspace().openUrl(url);
    }
}

bool HostReadiness::ensureHostChosen(ApplicationKind kind) {
    if (kind != ApplicationKind::none) {
        return true;
    }
    ask(noHostAlert(), [](std::optional<int> button, bool) {
        if (button == 1) {
            openSettings();
        }
    });
    return false;
}

bool HostReadiness::ensureHostReady(ApplicationKind kind) {
    if (scriptsCannotRun() || !ensureHostChosen(kind)) {
        return false;
    }
    const std::string name =
        localizedName(kind == ApplicationKind::powerPoint ? ApplicationKind::powerPoint
                                                          : ApplicationKind::keynote);
    if (kind != currentApplicationKind()) {
        ask(wrongHostAlert(name), [](std::optional<int> button, bool) {
            if (button == 1) {
                openSettings();
            }
        });
        return false;
    }
    if (isInstalled(kind)) {
        return true;
    }
    askHostMissing(kind);
    return false;
}

bool HostReadiness::ensurePowerPoint(ApplicationKind kind) {
    if (scriptsCannotRun()) {
        return false;
    }
    if (kind == ApplicationKind::powerPoint && PowerPoint::isInstalled()) {
        return true;
    }
    askHostMissing(ApplicationKind::powerPoint);
    return false;
}

bool HostReadiness::prepareDownloadedFile(ApplicationKind kind, const std::string& file) {
    // Without a host the file is only saved, which needs no scripts.
    if (kind != ApplicationKind::none && scriptsCannotRun()) {
        return false;
    }
    if (kind != ApplicationKind::none && isInstalled(kind)) {
        return true;
    }
    if (kind == ApplicationKind::none) {
        const auto downloads = downloadsFolder();
        if (!downloads) {
            return false;
        }
        if (platform::settings().string(reminderKey) == "false") {
            saveDownloadedFileCopy(file, *downloads);
            return false;
        }
        ask(saveLocallyReminder(),
            [file, downloads = *downloads](std::optional<int> button, bool suppressed) {
                if (button == 2) {
                    openSettings();
                }
                if (button != 1) {
                    return;
                }
                if (suppressed) {
                    switchReminderOff();
                }
                saveDownloadedFileCopy(file, downloads);
            });
        return false;
    }

    ask(downloadedFileHostMissingAlert(localizedName(kind)),
        [kind, file](std::optional<int> button, bool suppressed) {
            if (button == 1) {
                if (suppressed) {
                    switchReminderOff();
                }
                auto* shell = shellActions();
                if (!shell) {
                    return;
                }
                shell->selectNoHost();
                if (const auto downloads = downloadsFolder()) {
                    offerCopy(file, *downloads);
                }
            } else if (button == 2) {
                openSettings();
            } else if (button == 3) {
                openAppStorePage(kind);
            }
        });
    return false;
}

void HostReadiness::saveDownloadedFileCopy(const std::string& file,
                                           const std::filesystem::path& downloads) {
    auto* shell = shellActions();
    if (!shell) {
        return;
    }
    shell->selectNoHost();
    offerCopy(file, downloads);
}

}  // namespace orvane
