#pragma once

#include <memory>
#include <string>

#include "host/ApplicationKind.h"

namespace orvane {

class TrackManager;

// The host radio flags of the root view model, one of which is set at a time.
struct HostSelection {
    bool keynoteSelected = false;
    bool pptSelected = false;
    bool noneSelected = false;
};

// What the service client reads of the running application: the chosen host, the hosts' versions
// and the shared client's tracking record. The application shell installs one when it starts;
// without one (tests, tools) the client behaves as with no application around it: the platform
// text is "macOS/Unknown", the tracking headers are not written and no host is asked for its
// version. Implementations are called from any thread that sends a request.
class ApplicationContext {
public:
    virtual ~ApplicationContext() = default;
    virtual HostSelection hostSelection() const = 0;
    // The version text of the host ("Unknown" or empty when it cannot be read); runs a host script.
    virtual std::string hostVersion(ApplicationKind kind) const = 0;
    // The release year of the installed PowerPoint ("2021", ..., or its version text).
    virtual std::string powerPointVersionYear() const = 0;
    virtual const TrackManager& trackManager() const = 0;
};

// The installed context, or null. Any thread.
std::shared_ptr<const ApplicationContext> applicationContext();
// Installs a context (null removes it) and gives back the one it replaces.
std::shared_ptr<const ApplicationContext> setApplicationContext(
    std::shared_ptr<const ApplicationContext> context);

}  // namespace orvane
