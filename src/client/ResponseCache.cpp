/*
 * Stores reply bytes by key in two tiers: a map in memory, and one file per key in a private
 * folder, named by the key's SHA-256 digest. Each file holds a text header (magic line, expiry in
 * milliseconds, key length, key) followed by the body. An index of the folder, built once by
 * create and kept in step by every write and removal, records each file's size and expiry, so
 * lookups and trimming never list the folder again. Every public operation takes m_mutex; the
 * private disk helpers run with it already held.
 */
#include "client/ResponseCache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>
#include <vector>

#include <QByteArray>
#include <QCryptographicHash>

#include "platform/StandardPaths.h"

namespace orvane {

namespace {

// The first header line; a file starting with anything else is deleted when the index loads, and
// is never read back.
constexpr const char* kMagic = "orvane-cache 1";
// Only files with this ending are indexed, and fileFor gives every entry this ending.
constexpr const char* kSuffix = ".entry";

using TimePoint = std::chrono::system_clock::time_point;

// The cast truncates toward zero, so an expiry is stored only to the whole millisecond.
std::int64_t toMilliseconds(TimePoint time) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
}

// A whole decimal number, nothing before or after it.
template <class Number>
std::optional<Number> wholeNumber(std::string_view text) {
    Number value{};
    const auto* end = text.data() + text.size();
    // The number must fill the text exactly: "12" gives 12, while "12x", " 12" and an empty text
    // give none.
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || stop != end) {
        return std::nullopt;
    }
    return value;
}

// None for a number of milliseconds that the clock cannot hold (about 292 years either side of
// 1970): converting it would overflow.
std::optional<TimePoint> fromMilliseconds(std::string_view text) {
    const auto milliseconds = wholeNumber<std::int64_t>(text);
    // Clock ticks per millisecond; with a microsecond clock this is 1000, so a count above max /
    // 1000 would overflow once scaled.
    constexpr auto perMillisecond =
        std::chrono::duration_cast<TimePoint::duration>(std::chrono::milliseconds(1)).count();
    using Limits = std::numeric_limits<TimePoint::rep>;
    if (!milliseconds || *milliseconds > Limits::max() / perMillisecond ||
        *milliseconds < Limits::min() / perMillisecond) {
        return std::nullopt;
    }
    return TimePoint(
        std::chrono::duration_cast<TimePoint::duration>(std::chrono::milliseconds(*milliseconds)));
}

// One entry file's parsed header.
struct Header {
    TimePoint expiry;
    std::string key;
    std::size_t bodyOffset = 0;
};

// "magic\nexpiry-ms\nkey-length\n<key><bytes>"
std::optional<Header> readHeader(std::istream& in) {
    std::string magic;
    std::string expiry;
    std::string length;
    if (!std::getline(in, magic) || magic != kMagic || !std::getline(in, expiry) ||
        !std::getline(in, length)) {
        return std::nullopt;
    }
    const auto expiryDate = fromMilliseconds(expiry);
    const auto keyLength = wholeNumber<std::size_t>(length);
    // Key lengths above 1 MiB are refused, so a damaged length line cannot ask for a huge buffer.
    if (!expiryDate || !keyLength || *keyLength > (1u << 20)) {
        return std::nullopt;
    }
    Header header;
    header.expiry = *expiryDate;
    header.key.resize(*keyLength);
    // A file shorter than its stated key length fails here.
    if (!in.read(header.key.data(), static_cast<std::streamsize>(header.key.size()))) {
        return std::nullopt;
    }
    // The stream now stands at the first byte of the body.
    header.bodyOffset = static_cast<std::size_t>(in.tellg());
    return header;
}

// Loops over partial writes and retries after EINTR; any other error stops it with false.
bool writeAll(int descriptor, const std::string& data) {
    std::size_t written = 0;
    while (written < data.size()) {
        const auto result = ::write(descriptor, data.data() + written, data.size() - written);
        if (result < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        written += static_cast<std::size_t>(result);
    }
    return true;
}

}  // namespace

// The folder is checked and made private before anything is built, and the index is loaded before
// the cache is handed out.
std::unique_ptr<ResponseCache> ResponseCache::create(Settings settings,
                                                     platform::FolderRefusal* refusal) {
    auto folder = settings.folder ? *settings.folder : platform::cachesDirectory() / settings.name;
    if (!platform::ensurePrivateFolder(folder, refusal)) {
        return nullptr;
    }
    std::unique_ptr<ResponseCache> cache(new ResponseCache(std::move(settings), std::move(folder)));
    cache->loadDiskIndex();
    return cache;
}

ResponseCache::ResponseCache(Settings settings, std::filesystem::path folder)
    : m_settings(std::move(settings)), m_folder(std::move(folder)) {}

ResponseCache::~ResponseCache() = default;

// The clock from the settings when one is given, so expiry decisions follow whatever time it
// reports.
std::chrono::system_clock::time_point ResponseCache::now() const {
    return m_settings.clock ? m_settings.clock() : std::chrono::system_clock::now();
}

std::uint64_t ResponseCache::diskBytes() const {
    std::lock_guard lock(m_mutex);
    return m_diskBytes;
}

// Builds m_disk and m_diskBytes from the folder. Temporary files are deleted, and so are entry
// files whose header does not parse or whose size cannot be read. The memory tier stays empty.
void ResponseCache::loadDiskIndex() {
    std::lock_guard lock(m_mutex);
    std::error_code error;
    for (const auto& item : std::filesystem::directory_iterator(m_folder, error)) {
        const auto name = item.path().filename().string();
        if (name.starts_with(".tmp-")) {
            std::filesystem::remove(item.path(), error);  // left by a write that never finished
            continue;
        }
        if (!name.ends_with(kSuffix) || !item.is_regular_file(error)) {
            continue;
        }
        std::ifstream in(item.path(), std::ios::binary);
        const auto header = readHeader(in);
        const auto size = item.file_size(error);
        if (!header || error) {
            std::filesystem::remove(item.path(), error);
            continue;
        }
        // Only the file name is indexed; the key is checked again from the header when the entry
        // is read.
        m_disk[name] = DiskEntry{size, header->expiry};
        m_diskBytes += size;
    }
}

// Any key maps to a fixed-length name: 64 hex digits followed by ".entry".
std::filesystem::path ResponseCache::fileFor(const std::string& key) const {
    const auto digest =
        QCryptographicHash::hash(QByteArray(key.data(), key.size()), QCryptographicHash::Sha256);
    return m_folder / (digest.toHex().toStdString() + kSuffix);
}

// Names are gathered first because removeDisk erases from m_disk, which would break a loop over
// it.
void ResponseCache::removeExpired() {
    std::lock_guard lock(m_mutex);
    const auto current = now();
    std::erase_if(m_memory, [&](const auto& item) { return item.second.expiry <= current; });
    std::vector<std::string> expired;
    for (const auto& [name, entry] : m_disk) {
        if (entry.expiry <= current) {
            expired.push_back(name);
        }
    }
    for (const auto& name : expired) {
        removeDisk(name);
    }
}

std::optional<std::string> ResponseCache::lookup(const std::string& key) {
    std::lock_guard lock(m_mutex);
    const auto current = now();
    // The memory tier is checked first.
    if (const auto found = m_memory.find(key); found != m_memory.end()) {
        if (found->second.expiry > current) {
            return found->second.bytes;
        }
        // A key's memory and disk entries always share one expiry, so an expired memory entry
        // means the disk entry has expired too.
        return std::nullopt;
    }
    const auto name = fileFor(key).filename().string();
    const auto entry = m_disk.find(name);
    if (entry == m_disk.end() || entry->second.expiry <= current) {
        return std::nullopt;
    }
    // A body read from disk is copied into memory, so the next lookup of this key skips the file.
    auto bytes = readDisk(key);
    if (bytes) {
        m_memory[key] = MemoryEntry{*bytes, entry->second.expiry};
    }
    return bytes;
}

void ResponseCache::store(const std::string& key, std::string bytes,
                          std::chrono::system_clock::time_point expiry) {
    std::lock_guard lock(m_mutex);
    const auto name = fileFor(key).filename().string();
    // The old file goes first, so an entry that is not written again (expiry passed, or too large)
    // leaves no stale bytes on disk.
    if (m_disk.contains(name)) {
        removeDisk(name);
    }
    if (expiry > now()) {
        writeDisk(key, bytes, expiry);
    }
    // Memory always gets the entry, even one already expired; lookup refuses it by its expiry.
    m_memory[key] = MemoryEntry{std::move(bytes), expiry};
}

std::optional<std::string> ResponseCache::readDisk(const std::string& key) {
    const auto path = fileFor(key);
    std::ifstream in(path, std::ios::binary);
    const auto header = readHeader(in);
    // The stored key must match, so a digest shared by two keys cannot return the other key's
    // bytes.
    if (!header || header->key != key) {
        return std::nullopt;  // another key with the same digest cannot happen in practice
    }
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void ResponseCache::writeDisk(const std::string& key, const std::string& bytes,
                              std::chrono::system_clock::time_point expiry) {
    std::ostringstream header;
    header << kMagic << '\n' << toMilliseconds(expiry) << '\n' << key.size() << '\n' << key;
    const std::string head = header.str();
    const std::uint64_t size = head.size() + bytes.size();
    // An entry larger than the whole limit is not written at all, rather than emptying the folder
    // for it.
    if (size > m_settings.maximumDiskBytes) {
        return;
    }
    // Written under a private temporary name (mkstemp makes it 0600), then renamed into place.
    std::string temporary = (m_folder / ".tmp-XXXXXX").string();
    const int descriptor = ::mkstemp(temporary.data());
    if (descriptor < 0) {
        return;
    }
    const bool written = writeAll(descriptor, head) && writeAll(descriptor, bytes);
    const bool closed = ::close(descriptor) == 0;
    const auto path = fileFor(key);
    // A failed write, close or rename leaves no temporary file behind, and the index is left
    // unchanged.
    if (!written || !closed || std::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return;
    }
    const auto name = path.filename().string();
    m_disk[name] = DiskEntry{size, expiry};
    m_diskBytes += size;
    // The new entry is passed as the one to keep, so trimming never evicts what was just written.
    trimDisk(name);
}

void ResponseCache::removeDisk(const std::string& fileName) {
    const auto found = m_disk.find(fileName);
    if (found == m_disk.end()) {
        return;
    }
    std::error_code error;
    std::filesystem::remove(m_folder / fileName, error);
    // The index and byte count drop the entry whatever the file removal's result.
    m_diskBytes -= found->second.size;
    m_disk.erase(found);
}

// Evicts the entry that expires first until the total fits. With a limit of 100, A (40 bytes,
// earliest expiry), B (50) and a new C (30) total 120; A goes, leaving 80.
void ResponseCache::trimDisk(const std::string& keep) {
    while (m_diskBytes > m_settings.maximumDiskBytes) {
        auto victim = m_disk.end();
        for (auto item = m_disk.begin(); item != m_disk.end(); ++item) {
            if (item->first != keep &&
                (victim == m_disk.end() || item->second.expiry < victim->second.expiry)) {
                victim = item;
            }
        }
        // Only the kept entry is left, so the total stays above the limit.
        if (victim == m_disk.end()) {
            return;
        }
        removeDisk(victim->first);
    }
}

}  // namespace orvane
