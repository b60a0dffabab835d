#pragma once

#include <optional>
#include <string>

#include <QDBusConnection>

// The desktop's workspace: hands URLs to the default browser and files to their applications.
namespace orvane::platform {

class Workspace {
public:
    virtual ~Workspace() = default;
    // Opens a URL with the desktop's handler for its scheme; false when nothing took it.
    virtual bool openUrl(const std::string& url) = 0;
    // Opens a file with its default application.
    virtual bool openFile(const std::string& path) = 0;
    // Shows a file selected in the file manager.
    virtual bool revealFile(const std::string& path) = 0;
};

class DesktopWorkspace final : public Workspace {
public:
    // `bus`: where to find the file manager; none is the session bus (tests give their own).
    explicit DesktopWorkspace(std::optional<QDBusConnection> bus = std::nullopt);

    bool openUrl(const std::string& url) override;
    bool openFile(const std::string& path) override;
    // Asks the file manager to show the file selected, through the freedesktop FileManager1
    // interface; when no file manager answers, opens the folder that holds the file instead.
    // Answers at once, true when the request went out; the answer is awaited in the calling
    // thread's event loop (the GUI thread's).
    bool revealFile(const std::string& path) override;

private:
    std::optional<QDBusConnection> m_bus;
};

}  // namespace orvane::platform
