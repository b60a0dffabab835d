#pragma once

#include <optional>
#include <string>

#include <QDBusConnection>

// The desktop's workspace: hands URLs to the default browser and files to their applications.
namespace orvane::platform {

class Workspace {
public:
    virtual ~Workspace() = default;
    // Opens a URL with the desktop's handler for its scheme; false when it is no URL.
    virtual bool openUrl(const std::string& url) = 0;
    // Opens a file with its default application.
    virtual bool openFile(const std::string& path) = 0;
    // Shows a file selected in the file manager.
    virtual bool revealFile(const std::string& path) = 0;
};

// The desktop's own handlers. Call on the GUI thread: every open answers at once, true when the
// request went out, and its outcome arrives in that thread's event loop. When nothing opened it
// (xdg-open failed or is missing and Qt's own way found nothing), one alert through the dialogs
// says so and shows what was to be opened (the address, or the file's path) for the user to copy.
// Paths are taken as the bytes they are, whatever their encoding.
class DesktopWorkspace final : public Workspace {
public:
    // `bus`: where to find the file manager; none is the session bus (tests give their own).
    explicit DesktopWorkspace(std::optional<QDBusConnection> bus = std::nullopt);

    // A text that is no URL opens nothing, with the alert, and answers false.
    bool openUrl(const std::string& url) override;
    bool openFile(const std::string& path) override;
    // Asks the file manager to show the file selected, through the freedesktop FileManager1
    // interface; when no file manager answers (or it answers with an error), opens the folder
    // that holds the file instead.
    bool revealFile(const std::string& path) override;

private:
    std::optional<QDBusConnection> m_bus;
};

}  // namespace orvane::platform
