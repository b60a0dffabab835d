#pragma once

#include "platform/Dialogs.h"
#include "platform/FileProbe.h"
#include "platform/RandomSource.h"
#include "platform/ScriptService.h"
#include "platform/SettingsStore.h"
#include "platform/Workspace.h"

// The process-wide seams to the operating system. Each is made on first use with its real
// implementation; tests put their own in place for a scope. Any thread may read them.
namespace orvane::platform {

SettingsStore& settings();
ScriptService& scriptService();
FileProbe& fileProbe();
RandomSource& randomSource();
Workspace& workspace();
// Headless until the application installs its real dialogs at start.
Dialogs& dialogs();

// Puts the application's dialogs in place for the rest of the process; the caller keeps them
// alive until exit. Call once, on the GUI thread, before any dialog is asked for.
void installDialogs(Dialogs& dialogs);

// Puts the given implementations in place (null leaves one as it is) until destroyed, then puts
// back what was there. Tests only; not thread-safe against itself.
class ScopedServices {
public:
    struct Replacements {
        SettingsStore* settings = nullptr;
        ScriptService* scripts = nullptr;
        FileProbe* files = nullptr;
        RandomSource* random = nullptr;
        Workspace* workspace = nullptr;
        Dialogs* dialogs = nullptr;
    };

    explicit ScopedServices(const Replacements& replacements);
    ~ScopedServices();
    ScopedServices(const ScopedServices&) = delete;
    ScopedServices& operator=(const ScopedServices&) = delete;

private:
    Replacements m_previous;
    bool m_replaced[6] = {};
};

}  // namespace orvane::platform
