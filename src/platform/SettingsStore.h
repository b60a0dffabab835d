#pragma once

#include <fcntl.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <variant>

#include <QByteArray>

#include "platform/Json.h"

namespace orvane::platform {

// The user defaults: text, boolean, number and data values under the system's keys. Each value
// keeps its type, so a boolean true and the text "true" are different values and the typed getters
// answer only for their own type (numbers: an integer is also a real).
//
// A store is either in memory (tests) or backed by one JSON file that is rewritten atomically,
// owner-only, after every change. Entries of the file whose value is of no kind the store reads
// (lists, null, other objects, numbers beyond 64 bits) are kept as they are and written back
// unchanged; no getter answers for them. Any thread may call it.
class SettingsStore {
public:
    using Value = std::variant<std::string, bool, std::int64_t, double, QByteArray>;
    // How deep the file's arrays and objects may nest (the file's own object is one level). The
    // store's values nest two deep at most; the limit only keeps a damaged file from taking the
    // stack, and it is the same one the pages' messages have.
    static constexpr std::size_t kMaxDepth = 256;
    // The largest settings file read or written, in bytes on disk either way. The store's
    // heaviest file, every tool's settings with the longest texts their fields take, is a few
    // hundred KiB; a file past this is damaged or not ours, and reading it would hold the start
    // for as long as it lasts.
    static constexpr std::size_t kMaxFileBytes = std::size_t{4} << 20;

    static SettingsStore inMemory();
    // Reads the file when it exists. It is opened without following a link and without waiting
    // (a FIFO has no writer to wait for), and only a regular file of at most kMaxFileBytes is
    // read. Anything else there, and a file that cannot be read (not JSON, not an object, nested
    // deeper than kMaxDepth), is renamed to "<file>.unreadable-<UTC time>[-<n>]", a name no
    // earlier copy has, and the log names the copy; when it cannot be renamed, the store keeps
    // its values in memory only, so that the file is never overwritten.
    //
    // Every change writes a new private file beside it and renames that over it: what is at the
    // name (a link, a FIFO) is replaced, never written through. The file is indented when that
    // fits in kMaxFileBytes and compact otherwise, so what was read can be written back. When even
    // the compact form of every value would not fit, the largest values are left out of the file
    // until the rest fits, each logged once; they keep serving from memory for this run. Every
    // other value is still written.
    //
    // The new file is written as "<file>.partial-XXXXXX" (six letters or digits), a name that
    // serves nothing else, so that what a run killed meanwhile leaves can be told and removed
    // (removePartialWrites).
    //
    // The first change of the user's (a value set to what it holds is none) in a run that does
    // not reach the file (a value left out, the file not written, no file to write to) is shown
    // to the user in an alert that names the log file; later ones only in the log, as are the
    // program's own records (ChangedBy::program) that do not reach it. Every file not written is
    // logged with the system's reason.
    static SettingsStore atFile(std::filesystem::path file);
    // The same for the file of that name in the folder that was opened, shown as `file` in lines
    // about it: it is read, set aside and written there, whatever is done to the way to the
    // folder meanwhile. The store keeps a descriptor of its own of the folder.
    static SettingsStore atFileIn(int folder, std::string name, std::filesystem::path file);
    // For a folder that cannot hold the settings (not the user's own, others may change it, its
    // lock cannot be taken): nothing is read from it or written to it, which the log says once
    // with `why` ("FOLDER: REASON"), and every value lasts for this run only. The user's first
    // change is shown to the user as one that does not reach the file.
    static SettingsStore forThisRunOnly(const std::string& why);

    // Removes what earlier writes of the file left half done when their run was killed: regular
    // files of the user's named as atFile names its new files, beside the file, and nothing else
    // (never through a link, nor a link itself). For the holder of the settings lock alone, before
    // the store is made.
    static void removePartialWrites(const std::filesystem::path& file);
    // The same beside the file of that name in the folder that was opened.
    static void removePartialWrites(int folder, const std::string& file);

    // Who made a change: the user (a setting chosen in a window, a tool's settings), or the
    // program, keeping records of its own there (the first-run defaults, the installation's and
    // the session's ids). Only the user hears of a change that is not saved.
    enum class ChangedBy { user, program };

    SettingsStore(SettingsStore&& other) noexcept;
    SettingsStore& operator=(SettingsStore&& other) noexcept;
    ~SettingsStore();

    std::optional<Value> value(const std::string& key) const;
    void setValue(const std::string& key, Value value, ChangedBy by = ChangedBy::user);
    void remove(const std::string& key, ChangedBy by = ChangedBy::user);

    std::optional<std::string> string(const std::string& key) const;
    std::optional<bool> boolean(const std::string& key) const;
    std::optional<std::int64_t> integer(const std::string& key) const;
    std::optional<double> number(const std::string& key) const;
    std::optional<QByteArray> data(const std::string& key) const;

    void setString(const std::string& key, std::string value, ChangedBy by = ChangedBy::user) {
        setValue(key, std::move(value), by);
    }
    void setBoolean(const std::string& key, bool value, ChangedBy by = ChangedBy::user) {
        setValue(key, value, by);
    }
    void setInteger(const std::string& key, std::int64_t value, ChangedBy by = ChangedBy::user) {
        setValue(key, value, by);
    }
    void setNumber(const std::string& key, double value, ChangedBy by = ChangedBy::user) {
        setValue(key, value, by);
    }
    void setData(const std::string& key, QByteArray value, ChangedBy by = ChangedBy::user) {
        setValue(key, std::move(value), by);
    }

    const std::optional<std::filesystem::path>& file() const { return m_file; }

private:
    SettingsStore() = default;
    void load();
    void setAside();
    // Writes every value to the file; false when a value or the whole change did not reach it.
    bool saveLocked();
    // Tells the user, the first time, that a change of the user's was not saved.
    void reportUnsaved(ChangedBy by);

    mutable std::mutex m_mutex;
    std::map<std::string, Value> m_values;
    // The entries of unknown kinds, by key; a key is in one of the two maps at most.
    std::map<std::string, json::OrderedJson> m_kept;
    std::optional<std::filesystem::path> m_file;
    // Where the file is: its name in the folder held open, or (AT_FDCWD) its whole path.
    int m_folder = AT_FDCWD;
    std::string m_name;
    // The file could not be set aside: changes live in memory only.
    bool m_memoryOnly = false;
    // The keys the last write left out of the file; each is logged when it is first left out.
    std::set<std::string> m_leftOut;
    bool m_userTold = false;
};

}  // namespace orvane::platform
