/*
 * Test helpers for the client. FakeApplicationContext answers with public fields a test can set
 * and records every version kind it is asked for. ScopedApplicationContext installs a context for
 * one scope and puts back whatever was there before. sessionOptions builds session options for a
 * given base, with the cache kept inside a temporary folder.
 */
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <QTemporaryDir>

#include "client/ApplicationContext.h"
#include "client/Client.h"
#include "client/TrackManager.h"
#include "support/LogCapture.h"

namespace orvane::test {

// An application around the client, as the shell will provide it.
class FakeApplicationContext final : public ApplicationContext {
public:
    HostSelection selection;
    std::string versionYear = "2019";
    std::map<ApplicationKind, std::string> versions;
    TrackManager track{"CLIENT-ID", "orvane", "orvane.app", ""};

    HostSelection hostSelection() const override { return selection; }
    std::string hostVersion(ApplicationKind kind) const override {
        // hostVersion is const yet records each query, so the log is mutable and guarded by the
        // mutex for callers on other threads. A kind with no entry in versions yields an empty
        // string.
        std::lock_guard lock(m_mutex);
        m_versionQueries.push_back(kind);
        const auto found = versions.find(kind);
        return found == versions.end() ? std::string() : found->second;
    }
    std::string powerPointVersionYear() const override { return versionYear; }
    const TrackManager& trackManager() const override { return track; }

    // Returns a copy taken under the lock, so callers can read it while queries go on.
    std::vector<ApplicationKind> versionQueries() const {
        std::lock_guard lock(m_mutex);
        return m_versionQueries;
    }

private:
    mutable std::mutex m_mutex;
    mutable std::vector<ApplicationKind> m_versionQueries;
};

// Installs a context for one scope.
class ScopedApplicationContext {
public:
    // Whatever setApplicationContext returns is kept and handed back by the destructor. Copying is
    // deleted so that restore happens only once.
    explicit ScopedApplicationContext(std::shared_ptr<const ApplicationContext> context)
        : m_previous(setApplicationContext(std::move(context))) {}
    ~ScopedApplicationContext() { setApplicationContext(m_previous); }
    ScopedApplicationContext(const ScopedApplicationContext&) = delete;
    ScopedApplicationContext& operator=(const ScopedApplicationContext&) = delete;

private:
    std::shared_ptr<const ApplicationContext> m_previous;
};

// A session on a stand-in address with its cache in a folder of its own.
inline Client::Session::Options sessionOptions(const std::string& baseUrl,
                                               const QTemporaryDir& folder) {
    Client::Session::Options options;
    options.baseUrl = baseUrl;
    // The cache lives in a "cache" entry inside the given folder, so it goes away when the
    // QTemporaryDir is destroyed.
    options.cache.folder = folder.filePath("cache").toStdString();
    return options;
}

}  // namespace orvane::test
