#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "host/ApplicationKind.h"

namespace orvane {

// Makes sure the right host is chosen and installed before a tool acts or a downloaded file is
// inserted, and otherwise asks the user what to do: open the settings, get the host from the
// store, or keep the downloaded file by saving it somewhere. Every check runs on the GUI thread and
// answers at once: ready, or not ready with its alert queued through platform::dialogs(). Whatever
// the user answers, a check that asks answers "not ready"; what the answer does (the settings, the
// store page, saving the file) happens when the alert is answered.
//
// Where the script service cannot run at all (no script runner on this system), a check that
// needs a host shows one plain alert saying so, with an OK button alone, and answers "not ready".
//
// The settings action and making "no host" the chosen host go through the installed
// ShellActions; without them both are skipped, and so is the whole save step.
class HostReadiness {
public:
    // User default holding "false" once the user asked not to be reminded before saving a
    // downloaded file without a host.
    static constexpr const char* reminderKey = "Orvane.NoMoreReminder.None";
    static constexpr const char* appStoreSite = "https://apps.apple.com";

    // True unless the kind is none; for none the no-host alert offers the settings.
    static bool ensureHostChosen(ApplicationKind kind);
    // True when the kind is chosen, is the current host and is installed.
    static bool ensureHostReady(ApplicationKind kind);
    // True when the kind is powerPoint and PowerPoint is installed; otherwise the not-installed
    // alert for PowerPoint.
    static bool ensurePowerPoint(ApplicationKind kind);
    // True at once when the kind's host is installed: only then may the caller insert the file.
    // Otherwise offers to save the file somewhere and answers false.
    static bool prepareDownloadedFile(ApplicationKind kind, const std::string& file);

    // Makes "no host" the chosen host, asks where to save the file (only its own extension
    // allowed) and copies it there, replacing in one step a file the user chose to replace. A
    // copy that fails is logged and the user told.
    static void saveDownloadedFileCopy(const std::string& file,
                                       const std::filesystem::path& downloads);

    static bool isInstalled(ApplicationKind kind);
    // The store page of the kind's host; empty for none.
    static std::string appStorePageUrl(ApplicationKind kind);
    static void openAppStorePage(ApplicationKind kind);
};

}  // namespace orvane
