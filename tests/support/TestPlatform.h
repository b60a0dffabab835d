#pragma once

#include <string>

#include "platform/RandomSource.h"
#include "platform/Services.h"
#include "platform/SettingsStore.h"
#include "support/FakeFileProbe.h"
#include "support/RecordingScriptService.h"
#include "support/RecordingWorkspace.h"
#include "support/ScriptedDialogs.h"

namespace orvane::test {

inline constexpr const char* kPowerPointPath = "/Applications/Microsoft PowerPoint.app";
inline constexpr const char* kKeynotePath = "/Applications/Keynote.app";

// Fresh fakes for one test: an empty in-memory settings store, a recording script service, a file
// probe that knows no files, a random source with a fixed seed, a workspace that opens nothing and
// dialogs that the test answers, all in place while it lives.
class TestPlatform {
public:
    explicit TestPlatform(std::uint64_t seed = 42);

    // Chooses a host in the store and says which hosts are installed.
    void chooseHost(const std::string& kind);
    void installPowerPoint() { files.add(kPowerPointPath); }
    void installKeynote() { files.add(kKeynotePath); }

    platform::SettingsStore settings = platform::SettingsStore::inMemory();
    RecordingScriptService scripts;
    FakeFileProbe files;
    platform::SeededRandomSource random;
    RecordingWorkspace workspace;
    ScriptedDialogs dialogs;

private:
    platform::ScopedServices m_scope;
};

}  // namespace orvane::test
