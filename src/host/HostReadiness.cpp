#include "host/HostReadiness.h"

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

constexpr const char* kAppIcon = "AppIcon";

std::optional<int> ask(platform::AlertRequest request, bool* suppressed = nullptr) {
    request.iconName = kAppIcon;
    const auto answer = platform::dialogs().runAlert(request);
    if (suppressed) {
        *suppressed = answer.suppressed;
    }
    return answer.button;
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

std::optional<int> noHostAlert() {
    return ask({localized("Dialog.SupportTwoInteractiveProgram"),
                localized("Dialog.NeedSetInteractiveProgram"), std::nullopt,
                std::vector<std::string>{localized("Dialog.SetInteractiveProgramButton"),
                                         localized("Dialog.Cancel")},
                std::nullopt, std::nullopt, 1});
}

std::optional<int> wrongHostAlert(const std::string& name) {
    return ask({localizedFormat("Dialog.NeedInteractiveProgram", {name}),
                localized("Dialog.NeedSetInteractiveProgram"), std::nullopt,
                std::vector<std::string>{localized("Dialog.SetInteractiveProgramButton"),
                                         localized("Dialog.Cancel")},
                std::nullopt, std::nullopt, 1});
}

std::string hostMissingMessage(const std::string& name) {
    return localized("Dialog.SetDefaultInteractiveProgram") + "," +
           localizedFormat("Dialog.DownloadDirectly", {name});
}

std::optional<int> hostMissingAlert(const std::string& name) {
    return ask({localizedFormat("Dialog.NotInstalled", {name}), hostMissingMessage(name),
                std::nullopt,
                std::vector<std::string>{localized("Dialog.SetInteractiveProgramButton"),
                                         localizedFormat("Dialog.DownloadButton", {name}),
                                         localized("Dialog.Cancel")},
                std::nullopt, std::nullopt, 2});
}

std::optional<int> saveLocallyReminder(bool& suppressed) {
    return ask({localized("Dialog.DownloadResourcesToLocal"),
                localized("Dialog.IfYouNeedOpenDirectly"), std::nullopt,
                std::vector<std::string>{localized("Dialog.DownloadResourcesToLocal"),
                                         localized("Dialog.SetInteractiveProgramButton"),
                                         localized("Dialog.Cancel")},
                localized("Dialog.DownloadWithoutReminding"), true, 2},
               &suppressed);
}

std::optional<int> downloadedFileHostMissingAlert(const std::string& name, bool& suppressed) {
    return ask(
        {localizedFormat("Dialog.NotInstalled", {name}) + "," + localized("Dialog.CannotOpen"),
         hostMissingMessage(name), std::nullopt,
         std::vector<std::string>{localized("Dialog.DownloadResourcesToLocal"),
                                  localized("Dialog.SetInteractiveProgramButton"),
                                  localizedFormat("Dialog.DownloadButton", {name}),
                                  localized("Dialog.Cancel")},
         localized("Dialog.DownloadWithoutReminding"), false, 3},
        &suppressed);
}

// The not-installed alert's answer: the settings, the store page, or nothing. Never ready.
bool answerHostMissing(std::optional<int> button, ApplicationKind kind) {
    if (button == 1) {
        openSettings();
    } else if (button == 2) {
        HostReadiness::openAppStorePage(kind);
    }
    return false;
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

// Steps after "no host" became the chosen host: the panel and the copy.
void offerCopy(const std::string& file, const std::filesystem::path& downloads) {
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
    if (noHostAlert() == 1) {
        openSettings();
    }
    return false;
}

bool HostReadiness::ensureHostReady(ApplicationKind kind) {
    if (!ensureHostChosen(kind)) {
        return false;
    }
    const std::string name =
        localizedName(kind == ApplicationKind::powerPoint ? ApplicationKind::powerPoint
                                                          : ApplicationKind::keynote);
    if (kind != currentApplicationKind()) {
        if (wrongHostAlert(name) == 1) {
            openSettings();
        }
        return false;
    }
    if (isInstalled(kind)) {
        return true;
    }
    return answerHostMissing(hostMissingAlert(name), kind);
}

bool HostReadiness::ensurePowerPoint(ApplicationKind kind) {
    if (kind == ApplicationKind::powerPoint && PowerPoint::isInstalled()) {
        return true;
    }
    return answerHostMissing(hostMissingAlert(localizedName(ApplicationKind::powerPoint)),
                             ApplicationKind::powerPoint);
}

bool HostReadiness::prepareDownloadedFile(ApplicationKind kind, const std::string& file) {
    if (kind != ApplicationKind::none && isInstalled(kind)) {
        return true;
    }
    if (kind == ApplicationKind::none) {
        const auto downloads = downloadsFolder();
        if (!downloads) {
            return false;
        }
        if (platform::settings().string(reminderKey) != "false") {
            bool suppressed = false;
            const auto button = saveLocallyReminder(suppressed);
            if (button == 2) {
                openSettings();
            }
            if (button != 1) {
                return false;
            }
            if (suppressed) {
                switchReminderOff();
            }
        }
        saveDownloadedFileCopy(file, *downloads);
        return false;
    }

    bool suppressed = false;
    const auto button = downloadedFileHostMissingAlert(localizedName(kind), suppressed);
    if (button == 1) {
        if (suppressed) {
            switchReminderOff();
        }
        auto* shell = shellActions();
        if (!shell) {
            return false;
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
