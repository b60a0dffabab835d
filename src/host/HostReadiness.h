#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "host/ApplicationKind.h"

namespace orvane {

// What a readiness check concluded: whether the caller may go on. Called exactly once, on the GUI
// thread.
using ReadinessAnswer = std::function<void(bool ready)>;

// Makes sure the right host is chosen and installed before a tool acts or a downloaded file is
// inserted, and otherwise asks the user what to do: open the settings, get the host from the
// store, or keep the downloaded file by saving it somewhere. Every check runs on the GUI thread
// and never waits in an event loop of its own: it answers at once when it needs to ask nothing,
// and otherwise queues its alert through platform::dialogs() and answers once the user has
// answered it (and, when the user chose to save the file, once the save panel has closed). A
// check that asks answers "not ready" whatever the user chose, also when the alert was closed
// without a button: nothing is inserted or changed without the user's go-ahead. What the answer
// does (the settings, the store page, saving the file) happens before the check answers, so a
// caller that looks at the chosen host then sees the user's choice.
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

    // Ready when the kind is chosen, is the current host and is installed.
    static void ensureHostReady(ApplicationKind kind, ReadinessAnswer answered);
    // Ready when the kind is powerPoint and PowerPoint is installed; otherwise the not-installed
    // alert for PowerPoint.
    static void ensurePowerPoint(ApplicationKind kind, ReadinessAnswer answered);
    // Ready at once when the kind's host is installed: only then may the caller insert the file.
    // Otherwise offers to save the file somewhere and answers not ready. `wanted`, when given, is
    // asked before the save panel opens: a file no longer wanted (its page has gone while the
    // user was asked) is not offered, and the check answers not ready.
    static void prepareDownloadedFile(ApplicationKind kind, const std::string& file,
                                      ReadinessAnswer answered, std::function<bool()> wanted = {});

    // Runs `work` when the check for the kind lets the caller go on, then `done` either way: at
    // once, or once the check's alert has been answered.
    static void runWhenReady(ApplicationKind kind, std::function<void()> work,
                             std::function<void()> done);

    // For callers that act only when the host is ready without asking (the tools and their
    // windows): true then; otherwise false with the alert queued, whose answer still opens the
    // settings or the store page.
    static bool ensureHostReady(ApplicationKind kind);

    // Makes "no host" the chosen host, asks where to save the file (only its own extension
    // allowed) and copies it there, replacing in one step a file the user chose to replace. A
    // copy that fails is logged and the user told. `done`, when given, runs once the panel has
    // closed and the copy is made, or at once when the step is skipped; `wanted` as above.
    static void saveDownloadedFileCopy(const std::string& file,
                                       const std::filesystem::path& downloads,
                                       std::function<void()> done = {},
                                       std::function<bool()> wanted = {});

    static bool isInstalled(ApplicationKind kind);
    // The store page of the kind's host; empty for none.
    static std::string appStorePageUrl(ApplicationKind kind);
    static void openAppStorePage(ApplicationKind kind);
};

}  // namespace orvane
