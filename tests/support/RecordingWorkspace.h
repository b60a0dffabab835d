/*
 * Stands in for the workspace by appending each URL, file and reveal request to its own list under
 * one mutex. The getters hand back copies taken under that same mutex, so a test can read them
 * while other threads still record.
 */
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "platform/Workspace.h"

namespace orvane::test {

// Opens nothing; remembers what it was asked to open.
class RecordingWorkspace final : public platform::Workspace {
public:
    bool openUrl(const std::string& url) override { return record(m_urls, url); }
    bool openFile(const std::string& path) override { return record(m_files, path); }
    bool revealFile(const std::string& path) override { return record(m_revealed, path); }

    std::vector<std::string> urls() const { return copy(m_urls); }
    std::vector<std::string> files() const { return copy(m_files); }
    std::vector<std::string> revealed() const { return copy(m_revealed); }

private:
    // Always reports success, so the code under test takes the path where the open worked.
    bool record(std::vector<std::string>& list, const std::string& item) {
        std::lock_guard lock(m_mutex);
        list.push_back(item);
        return true;
    }
    std::vector<std::string> copy(const std::vector<std::string>& list) const {
        std::lock_guard lock(m_mutex);
        return list;
    }

    mutable std::mutex m_mutex;
    std::vector<std::string> m_urls;
    std::vector<std::string> m_files;
    std::vector<std::string> m_revealed;
};

}  // namespace orvane::test
