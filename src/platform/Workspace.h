#pragma once

#include <mutex>
#include <string>
#include <vector>

// The desktop's workspace: hands URLs to the default browser and files to their applications.
namespace orvane::platform {

class Workspace {
public:
    virtual ~Workspace() = default;
    // Opens a URL with the desktop's handler for its scheme; false when nothing took it.
    virtual bool openUrl(const std::string& url) = 0;
    // Opens a file with its default application.
    virtual bool openFile(const std::string& path) = 0;
    // Shows a file in the file manager.
    virtual bool revealFile(const std::string& path) = 0;
};

class DesktopWorkspace final : public Workspace {
public:
    bool openUrl(const std::string& url) override;
    bool openFile(const std::string& path) override;
    bool revealFile(const std::string& path) override;
};

}  // namespace orvane::platform
