#pragma once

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
    };

    explicit ScopedServices(const Replacements& replacements);
    ~ScopedServices();
    ScopedServices(const ScopedServices&) = delete;
    ScopedServices& operator=(const ScopedServices&) = delete;

private:
    Replacements m_previous;
    bool m_replaced[5] = {};
};

}  // namespace orvane::platform
