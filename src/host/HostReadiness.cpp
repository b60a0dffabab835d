/*
 * Decides whether a tool may act on the chosen presentation host, or a downloaded file may be
 * inserted, and otherwise asks the user through queued alerts. Each check is built once as a
 * Finding that is either settled (ready or not) or carries an ask step; conclude and the bool
 * overload of ensureHostReady both read it. Alert buttons are numbered from 1 in the order they
 * are listed, and the `act` callbacks dispatch on that number. Saving a downloaded file makes "no
 * host" the chosen host, queues the save panel with runInTurn, and copies through a QSaveFile so
 * the target is never half-written.
 */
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

// What a check found: settled without asking the user, or how to ask and answer once the user
// has. Each check is written once as a finding; the two ways of answering below read it.
struct Finding {
    // Holds a value when the check needs no user input; empty means `ask` must be called to get
    // the answer.
    std::optional<bool> settled;
    // Only set when `settled` is empty; it receives the caller's answer and calls it once the
    // alert is done.
    std::function<void(ReadinessAnswer answered)> ask;
};

// The empty `ask` is never called, because conclude takes the settled branch first.
Finding settled(bool ready) {
    return {ready, {}};
}

// Asks with the alert; `then` answers the check from the user's answer. `act` does what the
// answer asks beyond that (the settings, the store page): once for the alert shown, however many
// checks an identical alert was shown for.
Finding asking(platform::AlertRequest request,
               std::function<void(const platform::AlertAnswer&, ReadinessAnswer)> then,
               platform::AlertAnswered act = {}) {
    // The lambda is mutable so its captures can be moved into runAlert; they are moved out, so the
    // ask step is meant to run at most once.
    return {std::nullopt, [request = std::move(request), then = std::move(then),
                           act = std::move(act)](ReadinessAnswer answered) mutable {
                // `then` gets both the user's answer and the caller's callback, so the check's
                // readiness is decided inside the alert's completion.
                platform::dialogs().runAlert(
                    std::move(request), std::move(act),
                    [then = std::move(then), answered = std::move(answered)](
                        const platform::AlertAnswer& answer) { then(answer, answered); });
            }};
}

void conclude(Finding finding, ReadinessAnswer answered) {
    // A null callback becomes a no-op so both branches below can call it without checking.
    if (!answered) {
        answered = [](bool) {};
    }
    if (finding.settled) {
        answered(*finding.settled);
    } else {
        finding.ask(std::move(answered));
    }
}

// Without installed ShellActions the settings button does nothing.
void openSettings() {
    if (auto* shell = shellActions()) {
        shell->openSettings();
    }
}

// An empty path becomes nullopt so callers skip the save step instead of passing an empty folder
// to the panel.
std::optional<std::filesystem::path> downloadsFolder() {
    auto folder = platform::downloadsDirectory();
    if (folder.empty()) {
        return std::nullopt;
    }
    return folder;
}

// The "false" written here is what downloadedFileReady compares against to skip the reminder
// alert.
void switchReminderOff() {
    platform::settings().setString(HostReadiness::reminderKey, "false");
}

constexpr auto kAppIcon = platform::AlertIcon::application;

// Asks the user to choose a host in the settings.
platform::AlertRequest chooseHostAlert(std::string title) {
    // Two buttons: 1 opens the settings, 2 cancels; toSettings reacts only to 1.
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

// Both halves are joined with a plain comma and shared by both not-installed alerts.
std::string hostMissingMessage(const std::string& name) {
    return localized("Dialog.SetDefaultInteractiveProgram") + "," +
           localizedFormat("Dialog.DownloadDirectly", {name});
}

// Buttons in order: 1 settings, 2 store page, 3 cancel, matching hostMissing's dispatch.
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

// Buttons: 1 save locally, 2 settings, 3 cancel; it also carries the do-not-remind checkbox text.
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

// Four buttons: 1 save locally, 2 settings, 3 store page, 4 cancel, as the act callback in
// downloadedFileReady dispatches.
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
std::optional<Finding> scriptsCannotRun() {
    // Nullopt means scripts can run, so callers carry on with their own checks.
    if (platform::scriptService().canRun()) {
        return std::nullopt;
    }
    platform::AlertRequest request;
    request.title = localized("Dialog.NoScriptRunner");
    request.message = localized("Dialog.NoScriptRunnerMessage");
    // Whatever the user presses, the check answers not ready; this alert has no action.
    return asking(std::move(request), [](const platform::AlertAnswer&,
                                         const ReadinessAnswer& answered) { answered(false); });
}

// The not-installed alert: the settings, the store page, or nothing.
Finding hostMissing(ApplicationKind kind) {
    return asking(
        hostMissingAlert(localizedName(kind)),
        [](const platform::AlertAnswer&, const ReadinessAnswer& answered) { answered(false); },
        [kind](const platform::AlertAnswer& answer) {
            // Button 3 (cancel) and an alert closed without a button fall through and do nothing.
            if (answer.button == 1) {
                openSettings();
            } else if (answer.button == 2) {
                HostReadiness::openAppStorePage(kind);
            }
        });
}

// The alert that sends the user to the settings to choose a host; never ready.
Finding toSettings(platform::AlertRequest request) {
    return asking(
        std::move(request),
        [](const platform::AlertAnswer&, const ReadinessAnswer& answered) { answered(false); },
        [](const platform::AlertAnswer& answer) {
            if (answer.button == 1) {
                openSettings();
            }
        });
}

// Copies the file over the target in one step: a temporary beside the target, renamed over it
// once complete, so the target is either the old file or the whole copy. The reason on failure.
std::optional<std::string> replaceWithCopy(const std::string& file, const std::string& target) {
    // Any failure returns the error text; nullopt means the copy committed.
    QFile source(QString::fromStdString(file));
    if (!source.open(QIODevice::ReadOnly)) {
        return source.errorString().toStdString();
    }
    QSaveFile copy(QString::fromStdString(target));
    if (!copy.open(QIODevice::WriteOnly)) {
        return copy.errorString().toStdString();
    }
    // Reads 1 MiB at a time (1 << 20 bytes) so large files are not loaded whole.
    constexpr qint64 kChunk = 1 << 20;
    while (!source.atEnd()) {
        const QByteArray chunk = source.read(kChunk);
        // An empty chunk with no error is possible at end of file and is written harmlessly; only
        // an empty chunk with an error stops the copy.
        if (chunk.isEmpty() && source.error() != QFileDevice::NoError) {
            // Cancelling drops the temporary, so the old target stays as it was.
            copy.cancelWriting();
            return source.errorString().toStdString();
        }
        if (copy.write(chunk) != chunk.size()) {
            copy.cancelWriting();
            return copy.errorString().toStdString();
        }
    }
    // commit is the step that puts the copy in place of the target; before it the target is
    // untouched.
    if (!copy.commit()) {
        return copy.errorString().toStdString();
    }
    return std::nullopt;
}

// Steps after "no host" became the chosen host: the panel and the copy, in turn with the alerts.
void offerCopyNow(const std::string& file, const std::filesystem::path& downloads) {
    // For "slides.pptx" the extension ".pptx" gives the filter "pptx"; a bare "." or no extension
    // gives no filter at all.
    const auto extension = std::filesystem::path(file).extension().string();
    std::vector<std::string> types;
    if (extension.size() > 1) {
        types.push_back(extension.substr(1));
    }
    const auto answer = platform::dialogs().runSavePanel(
        {localized("Dialog.ChooseSaveWhere"), localized("Dialog.Confirm"),
         localized("Dialog.DownloadResourcesToLocal"), downloads.string(), types});
    // A cancelled panel or one with no path ends the step silently.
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

// `wanted`, when given, is asked as the panel's turn comes: a file that nobody wants any more
// (the page that fetched it has gone) is not offered.
void offerCopy(const std::string& file, const std::filesystem::path& downloads,
               std::function<void()> done, std::function<bool()> wanted = {}) {
    // The panel waits its turn behind queued alerts; `done` runs whether or not the file was still
    // wanted or saved.
    platform::dialogs().runInTurn(
        [file, downloads, done = std::move(done), wanted = std::move(wanted)] {
            if (!wanted || wanted()) {
                offerCopyNow(file, downloads);
            }
            if (done) {
                done();
            }
        });
}

// Any kind other than none counts as chosen; none gets the settings alert, which never settles
// true.
Finding hostChosen(ApplicationKind kind) {
    if (kind != ApplicationKind::none) {
        return settled(true);
    }
    return toSettings(noHostAlert());
}

Finding hostReady(ApplicationKind kind) {
    if (auto cannot = scriptsCannotRun()) {
        return std::move(*cannot);
    }
    // `!= true` catches both a settled false and the unsettled alert, passing either back
    // unchanged.
    if (auto chosen = hostChosen(kind); chosen.settled != true) {
        return chosen;
    }
    // Here the kind is not none, so any kind but powerPoint takes Keynote's name.
    const std::string name =
        localizedName(kind == ApplicationKind::powerPoint ? ApplicationKind::powerPoint
                                                          : ApplicationKind::keynote);
    // A kind that is chosen but is not the current host sends the user to the settings, naming the
    // kind that was asked for.
    if (kind != currentApplicationKind()) {
        return toSettings(wrongHostAlert(name));
    }
    if (HostReadiness::isInstalled(kind)) {
        return settled(true);
    }
    return hostMissing(kind);
}

// Checks only PowerPoint: the script check first, then the kind and installation together.
Finding powerPointReady(ApplicationKind kind) {
    if (auto cannot = scriptsCannotRun()) {
        return std::move(*cannot);
    }
    if (kind == ApplicationKind::powerPoint && PowerPoint::isInstalled()) {
        return settled(true);
    }
    // Asked of any other host, or with PowerPoint missing: PowerPoint's not-installed alert.
    return hostMissing(ApplicationKind::powerPoint);
}

// Saving the file is the answer: not ready, once the panel has closed.
void saveThenAnswer(const std::string& file, const std::filesystem::path& downloads,
                    const ReadinessAnswer& answered, const std::function<bool()>& wanted) {
    // The caller's answer is false whatever happens in the panel, and comes only once it has
    // closed.
    HostReadiness::saveDownloadedFileCopy(
        file, downloads, [answered] { answered(false); }, wanted);
}

// Three paths: a kind that is set checks scripts and installation, none with no downloads folder
// settles false, and none otherwise saves with or without the reminder.
Finding downloadedFileReady(ApplicationKind kind, const std::string& file,
                            const std::function<bool()>& wanted) {
    // Without a host the file is only saved, which needs no scripts.
    if (kind != ApplicationKind::none) {
        if (auto cannot = scriptsCannotRun()) {
            return std::move(*cannot);
        }
        if (HostReadiness::isInstalled(kind)) {
            return settled(true);
        }
        return asking(
            downloadedFileHostMissingAlert(localizedName(kind)),
            [file, wanted](const platform::AlertAnswer& answer, const ReadinessAnswer& answered) {
                // Only "save locally" goes on; settings, store page, cancel or no button answer
                // not ready here, their action being done by the act callback.
                if (answer.button != 1) {
                    answered(false);
                    return;
                }
                auto* shell = shellActions();
                const auto downloads = downloadsFolder();
                // "No host" is selected even when the downloads folder is missing, before the save
                // is abandoned.
                if (shell) {
                    shell->selectNoHost();
                }
                if (!shell || !downloads) {
                    answered(false);
                    return;
                }
                offerCopy(
                    file, *downloads, [answered] { answered(false); }, wanted);
            },
            [kind](const platform::AlertAnswer& answer) {
                // The do-not-remind choice is stored only when the user also chose to save
                // locally.
                if (answer.button == 1 && answer.suppressed) {
                    switchReminderOff();
                } else if (answer.button == 2) {
                    openSettings();
                } else if (answer.button == 3) {
                    HostReadiness::openAppStorePage(kind);
                }
            });
    }
    const auto downloads = downloadsFolder();
    if (!downloads) {
        // With nowhere to offer, none settles false without any alert.
        return settled(false);
    }
    // With the reminder switched off the alert is skipped, but the finding stays unsettled so
    // conclude still runs the save and answers afterwards.
    if (platform::settings().string(HostReadiness::reminderKey) == "false") {
        return {std::nullopt, [file, downloads = *downloads, wanted](ReadinessAnswer answered) {
                    saveThenAnswer(file, downloads, answered, wanted);
                }};
    }
    return asking(
        saveLocallyReminder(),
        [file, downloads = *downloads, wanted](const platform::AlertAnswer& answer,
                                               const ReadinessAnswer& answered) {
            // Only button 1 saves; settings and cancel answer not ready at once.
            if (answer.button != 1) {
                answered(false);
                return;
            }
            saveThenAnswer(file, downloads, answered, wanted);
        },
        [](const platform::AlertAnswer& answer) {
            if (answer.button == 1 && answer.suppressed) {
                switchReminderOff();
            } else if (answer.button == 2) {
                openSettings();
            }
        });
}

}  // namespace

// None, or any unlisted value, is reported as not installed.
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
    // None has no page, so nothing is opened.
    if (!url.empty()) {
        platform::workspace().openUrl(url);
    }
}

void HostReadiness::ensureHostReady(ApplicationKind kind, ReadinessAnswer answered) {
    conclude(hostReady(kind), std::move(answered));
}

void HostReadiness::runWhenReady(ApplicationKind kind, std::function<void()> work,
                                 std::function<void()> done) {
    // `done` runs after `work` on ready, and alone otherwise, so callers can always clean up.
    ensureHostReady(kind, [work = std::move(work), done = std::move(done)](bool ready) {
        if (ready) {
            work();
        }
        if (done) {
            done();
        }
    });
}

bool HostReadiness::ensureHostReady(ApplicationKind kind) {
    Finding finding = hostReady(kind);
    if (finding.settled) {
        return *finding.settled;
    }
    // The answer is discarded; the alert's act callback still opens the settings or store page
    // when chosen.
    finding.ask([](bool) {});
    return false;
}

void HostReadiness::ensurePowerPoint(ApplicationKind kind, ReadinessAnswer answered) {
    conclude(powerPointReady(kind), std::move(answered));
}

void HostReadiness::prepareDownloadedFile(ApplicationKind kind, const std::string& file,
                                          ReadinessAnswer answered, std::function<bool()> wanted) {
    conclude(downloadedFileReady(kind, file, wanted), std::move(answered));
}

void HostReadiness::saveDownloadedFileCopy(const std::string& file,
                                           const std::filesystem::path& downloads,
                                           std::function<void()> done,
                                           std::function<bool()> wanted) {
    // Without ShellActions neither "no host" nor the panel happens, and `done` runs at once.
    auto* shell = shellActions();
    if (!shell) {
        if (done) {
            done();
        }
        return;
    }
    shell->selectNoHost();
    offerCopy(file, downloads, std::move(done), std::move(wanted));
}

}  // namespace orvane
