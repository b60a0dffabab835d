#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace orvane {

namespace platform {
struct FolderRefusal;
}

// Reply bytes by text key, each with an expiry date: a memory tier in front of a folder of files.
// Entries whose expiry date is not in the future are kept in memory only (they are never read back,
// and the replies they hold may carry session ids); the folder and its files are owner-only, and
// the folder is kept under its size limit by dropping the entries that expire first.
// Any thread may call it; its operations run one at a time.
class ResponseCache {
public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;

    struct Settings {
        std::string name = "Orvane";
        // None: a folder of that name in the user's caches folder.
        std::optional<std::filesystem::path> folder = std::nullopt;
        std::uint64_t maximumDiskBytes = 1073741824;
        Clock clock = nullptr;  // none: the system clock
    };

    // None when the folder cannot be made or is not private to the user, as `refusal` says.
    static std::unique_ptr<ResponseCache> create(Settings settings,
                                                 platform::FolderRefusal* refusal = nullptr);

    ~ResponseCache();
    ResponseCache(const ResponseCache&) = delete;
    ResponseCache& operator=(const ResponseCache&) = delete;

    void removeExpired();
    // The bytes under the key while their expiry date has not passed.
    std::optional<std::string> lookup(const std::string& key);
    // Replaces whatever the key held.
    void store(const std::string& key, std::string bytes,
               std::chrono::system_clock::time_point expiry);

    std::chrono::system_clock::time_point now() const;
    const std::filesystem::path& folder() const { return m_folder; }
    // The bytes the folder's entries take (headers included).
    std::uint64_t diskBytes() const;

private:
    struct MemoryEntry {
        std::string bytes;
        std::chrono::system_clock::time_point expiry;
    };
    struct DiskEntry {
        std::uint64_t size = 0;
        std::chrono::system_clock::time_point expiry;
    };

    ResponseCache(Settings settings, std::filesystem::path folder);
    void loadDiskIndex();
    std::filesystem::path fileFor(const std::string& key) const;
    std::optional<std::string> readDisk(const std::string& key);
    void writeDisk(const std::string& key, const std::string& bytes,
                   std::chrono::system_clock::time_point expiry);
    void removeDisk(const std::string& fileName);
    void trimDisk(const std::string& keep);

    Settings m_settings;
    std::filesystem::path m_folder;
    mutable std::mutex m_mutex;
    std::unordered_map<std::string, MemoryEntry> m_memory;
    std::map<std::string, DiskEntry> m_disk;  // by file name
    std::uint64_t m_diskBytes = 0;
};

}  // namespace orvane
