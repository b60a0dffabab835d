#pragma once

namespace orvane {

// What the readiness checks ask of the application shell: bring the settings window to the front,
// and make "no host" the chosen host (stored, and the current host kind). The application installs
// its implementation at start and keeps it for the rest of the process; until then (and in
// programs without the shell) the checks skip the settings action and the save step.
// GUI thread only.
class ShellActions {
public:
    virtual ~ShellActions() = default;
    virtual void openSettings() = 0;
    virtual void selectNoHost() = 0;
};

// The installed shell actions, or null.
ShellActions* shellActions();
// Null uninstalls. Tests use ScopedShellActions.
void installShellActions(ShellActions* actions);

class ScopedShellActions {
public:
    explicit ScopedShellActions(ShellActions* actions);
    ~ScopedShellActions();
    ScopedShellActions(const ScopedShellActions&) = delete;
    ScopedShellActions& operator=(const ScopedShellActions&) = delete;

private:
    ShellActions* m_previous;
};

}  // namespace orvane
