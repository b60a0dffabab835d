#include "platform/SettingsStore.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <functional>
#include <iomanip>
#include <limits>
#include <ostream>
#include <streambuf>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include <QDateTime>
#include <QRandomGenerator>

#include "platform/Json.h"
#include "platform/Localization.h"
#include "platform/Log.h"
#include "platform/Services.h"
#include "platform/StandardPaths.h"

namespace orvane::platform {

namespace {

constexpr const char* kDataKey = "data";
// Copies kept aside within the same second get a counter; past this many something is wrong.
constexpr int kMaxSetAsideAttempts = 1000;

json::OrderedJson encode(const SettingsStore::Value& value) {
    return std::visit(
        [](const auto& item) -> json::OrderedJson {
            using T = std::decay_t<decltype(item)>;
            if constexpr (std::is_same_v<T, QByteArray>) {
                return json::OrderedJson{{kDataKey, item.toBase64().toStdString()}};
            } else {
                return item;
            }
        },
        value);
}

std::optional<SettingsStore::Value> decode(const json::OrderedJson& value) {
    if (value.is_string()) {
        return value.get<std::string>();
    }
    if (value.is_boolean()) {
        return value.get<bool>();
    }
    if (value.is_number_unsigned() &&
        value.get<std::uint64_t>() >
            static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
        return std::nullopt;
    }
    if (value.is_number_integer()) {
        return value.get<std::int64_t>();
    }
    if (value.is_number_float()) {
        return value.get<double>();
    }
    if (value.is_object() && value.size() == 1 && value.contains(kDataKey) &&
        value[kDataKey].is_string()) {
        const auto& text = value[kDataKey].get_ref<const std::string&>();
        return QByteArray::fromBase64(QByteArray::fromStdString(text));
    }
    return std::nullopt;
}

// What the name of a new file being written has between the file's name and its six random
// letters or digits.
constexpr const char* kPartialInfix = ".partial-";
constexpr std::size_t kPartialSuffixLength = 6;

// The names in the folder that are the prefix and six letters or digits.
std::vector<std::string> partialWriteNames(int folder, const std::string& prefix) {
    std::vector<std::string> names;
    const int fd = ::dup(folder);
    DIR* listing = fd < 0 ? nullptr : ::fdopendir(fd);
    if (listing == nullptr) {
        if (fd >= 0) {
            ::close(fd);
        }
        return names;
    }
    while (const dirent* entry = ::readdir(listing)) {
        const std::string_view name = entry->d_name;
        if (name.size() == prefix.size() + kPartialSuffixLength && name.starts_with(prefix) &&
            std::all_of(name.begin() + prefix.size(), name.end(), [](char c) {
                return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
            })) {
            names.emplace_back(name);
        }
    }
    ::closedir(listing);
    return names;
}

// Renames `from` to `to` in the folder unless `to` exists, in one step; errno tells why not.
bool renameWithoutReplacing(int folder, const std::string& from, const std::string& to) {
    if (::renameat2(folder, from.c_str(), folder, to.c_str(), RENAME_NOREPLACE) == 0) {
        return true;
    }
    if (errno != EINVAL && errno != ENOSYS) {
        return false;
    }
    // A file system without the flag: a hard link fails the same way when the name is taken.
    if (::linkat(folder, from.c_str(), folder, to.c_str(), 0) != 0) {
        return false;
    }
    ::unlinkat(folder, from.c_str(), 0);
    return true;
}

// A new private file in the folder named `prefix` and six letters or digits, made for writing;
// its name in `name`, or -1 with errno telling why.
int makeUniqueFile(int folder, const std::string& prefix, std::string& name) {
    static constexpr char letters[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = prefix;
        for (std::size_t i = 0; i < kPartialSuffixLength; ++i) {
            name += letters[QRandomGenerator::system()->bounded(int(sizeof(letters) - 1))];
        }
        const int fd = ::openat(folder, name.c_str(),
                                O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
    }
    return -1;
}

// The whole of a regular file of at most `limit` bytes, read from what was opened; none for
// anything else (a FIFO, a device, a folder), or for a file larger than that, which is never read.
std::optional<std::string> readRegularFile(int fd, std::size_t limit) {
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0 ||
        static_cast<std::uintmax_t>(info.st_size) > limit) {
        return std::nullopt;
    }
    std::string text;
    text.reserve(static_cast<std::size_t>(info.st_size));
    char chunk[1 << 16];
    while (true) {
        const auto count = ::read(fd, chunk, sizeof(chunk));
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            return std::nullopt;
        }
        if (count == 0) {
            return text;
        }
        // A file that grew since it was looked at is no more read than one that was large.
        if (text.size() + static_cast<std::size_t>(count) > limit) {
            return std::nullopt;
        }
        text.append(chunk, static_cast<std::size_t>(count));
    }
}

// The JSON text of a value: compact, or indented by `indent` spaces a level.
std::string dump(const json::OrderedJson& value, int indent = -1) {
    return value.dump(indent);
}

// Counts what is written through it and keeps none of it. Past `limit` bytes it takes no more,
// which fails the stream over it.
class CountingBuffer final : public std::streambuf {
public:
    explicit CountingBuffer(std::size_t limit) : m_limit(limit) {}
    std::size_t count() const { return m_count; }

protected:
    std::streamsize xsputn(const char*, std::streamsize size) override {
        if (static_cast<std::size_t>(size) > m_limit - m_count) {
            return 0;
        }
        m_count += static_cast<std::size_t>(size);
        return size;
    }
    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof())) {
            return traits_type::not_eof(c);
        }
        if (m_count == m_limit) {
            return traits_type::eof();
        }
        ++m_count;
        return c;
    }

private:
    std::size_t m_limit;
    std::size_t m_count = 0;
};

// The size of what dump() makes of a value, or none when that is more than `limit` bytes. The
// text is counted as it is made and never held, and the count stops at the limit: indenting a
// value nested a few hundred deep multiplies its size by as much.
std::optional<std::size_t> dumpedSize(const json::OrderedJson& value, int indent = -1,
                                      std::size_t limit = std::numeric_limits<std::size_t>::max()) {
    CountingBuffer counter(limit);
    std::ostream out(&counter);
    out.exceptions(std::ios::badbit);
    try {
        if (indent > 0) {
            out << std::setw(indent);
        }
        out << value;
    } catch (const std::ios_base::failure&) {
        return std::nullopt;
    }
    return counter.count();
}

bool writeAll(int fd, const std::string& text) {
    std::size_t written = 0;
    while (written < text.size()) {
        const auto count = ::write(fd, text.data() + written, text.size() - written);
        if (count < 0) {
            return false;
        }
        written += static_cast<std::size_t>(count);
    }
    return true;
}

}  // namespace

SettingsStore SettingsStore::inMemory() {
    return SettingsStore();
}

SettingsStore SettingsStore::atFile(std::filesystem::path file) {
    SettingsStore store;
    store.m_name = file.string();
    store.m_file = std::move(file);
    store.load();
    return store;
}

SettingsStore SettingsStore::atFileIn(int folder, std::string name, std::filesystem::path file) {
    SettingsStore store;
    store.m_folder = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
    store.m_name = std::move(name);
    store.m_file = std::move(file);
    if (store.m_folder < 0) {
        ORVANE_LOG_ERROR("fail to read settings: " + store.m_file->string() + " (" +
                         std::generic_category().message(errno) + "; changes are not saved)");
        store.m_file.reset();
        store.m_memoryOnly = true;
        return store;
    }
    store.load();
    return store;
}

SettingsStore SettingsStore::forThisRunOnly(const std::string& why) {
    ORVANE_LOG_ERROR("fail to use the settings folder: " + why +
                     " (settings are kept for this run only)");
    SettingsStore store;
    store.m_memoryOnly = true;
    return store;
}

SettingsStore::SettingsStore(SettingsStore&& other) noexcept {
    std::lock_guard lock(other.m_mutex);
    m_values = std::move(other.m_values);
    m_kept = std::move(other.m_kept);
    m_file = std::move(other.m_file);
    m_folder = std::exchange(other.m_folder, AT_FDCWD);
    m_name = std::move(other.m_name);
    m_memoryOnly = other.m_memoryOnly;
    m_leftOut = std::move(other.m_leftOut);
    m_userTold = other.m_userTold;
}

SettingsStore& SettingsStore::operator=(SettingsStore&& other) noexcept {
    if (this != &other) {
        std::scoped_lock lock(m_mutex, other.m_mutex);
        m_values = std::move(other.m_values);
        m_kept = std::move(other.m_kept);
        m_file = std::move(other.m_file);
        std::swap(m_folder, other.m_folder);
        m_name = std::move(other.m_name);
        m_memoryOnly = other.m_memoryOnly;
        m_leftOut = std::move(other.m_leftOut);
        m_userTold = other.m_userTold;
    }
    return *this;
}

SettingsStore::~SettingsStore() {
    if (m_folder >= 0) {
        ::close(m_folder);
    }
}

void SettingsStore::load() {
    // Not through a link, and without waiting for a FIFO's writer: whatever is at the name, the
    // start goes on.
    const int fd =
        ::openat(m_folder, m_name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0 && (errno == ENOENT || errno == ENOTDIR)) {
        return;
    }
    std::optional<std::string> text;
    if (fd >= 0) {
        text = readRegularFile(fd, kMaxFileBytes);
        ::close(fd);
    }
    if (!text) {
        setAside();
        return;
    }
    // Ordered, so that kept entries are written back with their members in their own order.
    auto parsed = json::parse<json::OrderedJson>(*text, kMaxDepth);
    if (!parsed || !parsed.value().is_object()) {
        setAside();
        return;
    }
    // Taken from what was read, not copied: a kept entry may be most of the file.
    for (auto& [key, item] : parsed.value().get_ref<json::OrderedJson::object_t&>()) {
        if (auto value = decode(item)) {
            m_values.emplace(key, std::move(*value));
        } else {
            m_kept.emplace(key, std::move(item));
        }
    }
}

void SettingsStore::setAside() {
    // Keep the unreadable file for the user instead of overwriting it on the next change; each
    // copy gets a name of its own, so that a later damaged file never replaces an earlier copy.
    // Only the name moves: a link, a FIFO or a device is not opened, so setting it aside neither
    // waits nor changes what it is or leads to.
    const auto stamp =
        QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss")).toStdString();
    for (int attempt = 1; attempt <= kMaxSetAsideAttempts; ++attempt) {
        std::string suffix = ".unreadable-" + stamp;
        if (attempt > 1) {
            suffix += "-" + std::to_string(attempt);
        }
        if (renameWithoutReplacing(m_folder, m_name, m_name + suffix)) {
            ORVANE_LOG_ERROR("fail to read settings: " + m_file->string() + " (kept as " +
                             m_file->string() + suffix + ")");
            return;
        }
        if (errno != EEXIST) {
            break;
        }
    }
    // Saving now would write over the only copy: the values live in memory for this run.
    ORVANE_LOG_ERROR("fail to read settings: " + m_file->string() +
                     " (cannot keep it aside; changes are not saved)");
    m_file.reset();
    m_memoryOnly = true;
}

bool SettingsStore::saveLocked() {
    if (!m_file) {
        return !m_memoryOnly;
    }
    std::map<std::string, json::OrderedJson> encoded;
    for (const auto& [key, value] : m_values) {
        encoded.emplace(key, encode(value));
    }
    // What each entry adds to the compact form: its key, ":" and its value, and "," after
    // another entry. Counted, not made: the one text made is the file's.
    std::vector<std::pair<std::size_t, std::string>> sizes;
    std::size_t compact = std::string_view("{}\n").size();
    const auto measure = [&](const std::string& key, const json::OrderedJson& value) {
        const auto size = dump(json::OrderedJson(key)).size() + 1 + *dumpedSize(value);
        compact += size + (sizes.empty() ? 0 : 1);
        sizes.emplace_back(size, key);
    };
    for (const auto& [key, value] : m_kept) {
        measure(key, value);
    }
    for (const auto& [key, value] : encoded) {
        measure(key, value);
    }
    // Too large even compact: the largest values give way, so that one value never keeps the
    // others from being saved.
    std::set<std::string> leftOut;
    if (compact > kMaxFileBytes) {
        std::sort(sizes.begin(), sizes.end(), std::greater<>());
        std::size_t remaining = sizes.size();
        for (const auto& [size, key] : sizes) {
            if (compact <= kMaxFileBytes) {
                break;
            }
            compact -= size + (remaining > 1 ? 1 : 0);
            --remaining;
            leftOut.insert(key);
            if (!m_leftOut.contains(key)) {
                ORVANE_LOG_ERROR("fail to write settings: " + m_file->string() + " (the value of " +
                                 payloadExcerpt(key) + " takes " + std::to_string(size) +
                                 " bytes and does not fit; it is kept for this run only)");
            }
        }
    }
    m_leftOut = std::move(leftOut);

    // The written entries in key order. The kept ones are lent to the document for the write
    // and given back after it, also when it throws: a kept list may be most of the file, and a
    // copy of its tree costs as much as reading the file again.
    std::map<std::string_view, json::OrderedJson*> inOrder;
    for (auto* entries : {&m_kept, &encoded}) {
        for (auto& [key, value] : *entries) {
            if (!m_leftOut.contains(key)) {
                inOrder.emplace(key, &value);
            }
        }
    }
    json::OrderedJson document = json::OrderedJson::object();
    auto& members = document.get_ref<json::OrderedJson::object_t&>();
    struct GiveBack {
        json::OrderedJson::object_t& members;
        std::map<std::string, json::OrderedJson>& kept;
        ~GiveBack() {
            for (auto& [key, value] : members) {
                if (const auto found = kept.find(key); found != kept.end()) {
                    found->second = std::move(value);
                }
            }
        }
    } giveBack{members, m_kept};
    members.reserve(inOrder.size());
    // Keys are distinct and in order: appended, not looked up one by one.
    for (const auto& [key, value] : inOrder) {
        members.emplace_back(std::string(key), std::move(*value));
    }
    // Indented when that fits, with its line end; otherwise compact, which was made to fit.
    const bool indented = dumpedSize(document, 2, kMaxFileBytes - 1).has_value();
    const std::string text = dump(document, indented ? 2 : -1) + "\n";

    if (const auto folder = m_file->parent_path(); m_folder == AT_FDCWD && !folder.empty()) {
        makeFolders(folder);
    }
    // Write a private temporary beside the file, then rename it over: a reader never sees half a
    // file, and the values are never readable by other users.
    const auto notWritten = [this](int number) {
        return "fail to write settings: " + m_file->string() + " (" +
               std::generic_category().message(number) + ")";
    };
    std::string temporary;
    const int fd = makeUniqueFile(m_folder, m_name + kPartialInfix, temporary);
    if (fd < 0) {
        ORVANE_LOG_ERROR(notWritten(errno));
        return false;
    }
    const bool written = writeAll(fd, text) && ::fsync(fd) == 0;
    const int writeError = errno;
    ::close(fd);
    if (!written || ::renameat(m_folder, temporary.c_str(), m_folder, m_name.c_str()) != 0) {
        const int number = written ? errno : writeError;
        ::unlinkat(m_folder, temporary.c_str(), 0);
        ORVANE_LOG_ERROR(notWritten(number));
        return false;
    }
    return m_leftOut.empty();
}

void SettingsStore::removePartialWrites(const std::filesystem::path& file) {
    const int folder = ::open(file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) {
        return;
    }
    removePartialWrites(folder, file.filename().string());
    ::close(folder);
}

void SettingsStore::removePartialWrites(int folder, const std::string& file) {
    const std::string prefix = file + kPartialInfix;
    for (const auto& name : partialWriteNames(folder, prefix)) {
        // What this store makes: a regular file of the user's, owner-only, with one name. A
        // link is a name of someone's making, never removed nor followed.
        struct stat info {};
        if (::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(info.st_mode) && info.st_uid == ::geteuid() && info.st_nlink == 1 &&
            (info.st_mode & 077) == 0) {
            ::unlinkat(folder, name.c_str(), 0);
        }
    }
}

void SettingsStore::reportUnsaved(ChangedBy by) {
    if (by != ChangedBy::user) {
        return;
    }
    {
        std::lock_guard lock(m_mutex);
        if (m_userTold) {
            return;
        }
        m_userTold = true;
    }
    dialogs().showAlert(localized("Settings.NotSaved"),
                        localizedFormat("Settings.NotSavedMessage", {logFilePath().string()}));
}

std::optional<SettingsStore::Value> SettingsStore::value(const std::string& key) const {
    std::lock_guard lock(m_mutex);
    const auto found = m_values.find(key);
    if (found == m_values.end()) {
        return std::nullopt;
    }
    return found->second;
}

void SettingsStore::setValue(const std::string& key, Value value, ChangedBy by) {
    bool saved = true;
    bool changed = true;
    {
        std::lock_guard lock(m_mutex);
        const auto found = m_values.find(key);
        // A setting given the value it holds (the settings window shows the chosen host so) is
        // no change the user made: still saved, but no alert for it.
        changed = m_kept.erase(key) > 0 || found == m_values.end() || found->second != value;
        m_values.insert_or_assign(key, std::move(value));
        saved = saveLocked();
    }
    if (!saved && changed) {
        reportUnsaved(by);
    }
}

void SettingsStore::remove(const std::string& key, ChangedBy by) {
    bool saved = true;
    {
        std::lock_guard lock(m_mutex);
        if (m_values.erase(key) + m_kept.erase(key) > 0) {
            saved = saveLocked();
        }
    }
    if (!saved) {
        reportUnsaved(by);
    }
}

std::optional<std::string> SettingsStore::string(const std::string& key) const {
    const auto stored = value(key);
    if (stored && std::holds_alternative<std::string>(*stored)) {
        return std::get<std::string>(*stored);
    }
    return std::nullopt;
}

std::optional<bool> SettingsStore::boolean(const std::string& key) const {
    const auto stored = value(key);
    if (stored && std::holds_alternative<bool>(*stored)) {
        return std::get<bool>(*stored);
    }
    return std::nullopt;
}

std::optional<std::int64_t> SettingsStore::integer(const std::string& key) const {
    const auto stored = value(key);
    if (stored && std::holds_alternative<std::int64_t>(*stored)) {
        return std::get<std::int64_t>(*stored);
    }
    return std::nullopt;
}

std::optional<double> SettingsStore::number(const std::string& key) const {
    const auto stored = value(key);
    if (!stored) {
        return std::nullopt;
    }
    if (std::holds_alternative<double>(*stored)) {
        return std::get<double>(*stored);
    }
    if (std::holds_alternative<std::int64_t>(*stored)) {
        return static_cast<double>(std::get<std::int64_t>(*stored));
    }
    return std::nullopt;
}

std::optional<QByteArray> SettingsStore::data(const std::string& key) const {
    const auto stored = value(key);
    if (stored && std::holds_alternative<QByteArray>(*stored)) {
        return std::get<QByteArray>(*stored);
    }
    return std::nullopt;
}

}  // namespace orvane::platform
