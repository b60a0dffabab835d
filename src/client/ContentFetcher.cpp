#include "client/ContentFetcher.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <iterator>
#include <system_error>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QObject>
#include <QTemporaryFile>

#include "client/ServiceUrl.h"
#include "platform/Dispatch.h"
#include "platform/Log.h"
#include "platform/StandardPaths.h"

namespace orvane {

namespace {

constexpr platform::LogOrigin kDownloadOrigin{"Client+Session",
                                              "urlSession(_:task:didCompleteWithError:)", 0};
constexpr platform::LogOrigin kSaveOrigin{"Client+Content", "saveFile()", 0};

// Partial files live directly in the folder under this prefix; no URL may name one.
constexpr std::string_view kPartialPrefix = ".orvane-partial-";

// The URL as logs show it: a query or fragment may carry a signature.
std::string loggedUrl(const std::string& url) {
    if (const auto parts = serviceurl::parse(url)) {
        return platform::payloadExcerpt(parts->origin + parts->path);
    }
    return "unknown";
}

void logDownloadFailure(const std::string& url, const std::string& error) {
    platform::log(platform::LogLevel::Error, kDownloadOrigin,
                  platform::formatErrorMessage("fail to download " + loggedUrl(url), error));
}

void logSaveFailure(std::string_view message, const std::string& error) {
    platform::log(platform::LogLevel::Error, kSaveOrigin,
                  platform::formatErrorMessage(message, error));
}

FetchOutcome failure(std::filesystem::path file, std::string error) {
    return FetchOutcome{false, std::move(file), std::move(error)};
}

const std::string kThroughLink = "the destination passes through a symbolic link";
const std::string kNameTooLong = "a name in the destination is too long for the file system";
const std::string kFolderInTheWay = "a folder is in the way of the file";
const std::string kFileInTheWay = "a file is in the way of a folder of the destination";

std::string errorText(int error) {
    return std::error_code(error, std::generic_category()).message();
}

// A descriptor that closes itself.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : m_fd(fd) {}
    Descriptor(Descriptor&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    Descriptor& operator=(Descriptor&& other) noexcept {
        std::swap(m_fd, other.m_fd);
        return *this;
    }
    ~Descriptor() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    int get() const { return m_fd; }

private:
    int m_fd;
};

bool isLink(int folder, const std::string& name) {
    struct stat info {};
    return ::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
           S_ISLNK(info.st_mode);
}

// The longest name the file system of the open folder takes.
std::size_t longestName(int folder) {
    const long longest = ::fpathconf(folder, _PC_NAME_MAX);
    return longest > 0 ? static_cast<std::size_t>(longest) : std::size_t{NAME_MAX};
}

// Why the destination cannot take the file, found without making or changing anything, so that
// a download that could never be saved fails before it starts: a link on the path, a name longer
// than its file system takes, an entry that is not a folder where a folder goes, a folder where
// the file goes. Names below the first missing one are only measured (with the limit of the
// folder above them). None when nothing is in the way.
std::optional<std::string> checkDestination(const std::filesystem::path& folder,
                                            const std::filesystem::path& destination) {
    Descriptor current(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    bool missing = current.get() < 0;
    std::size_t longest = missing ? std::size_t{NAME_MAX} : longestName(current.get());
    const auto relative = destination.lexically_relative(folder);
    for (auto part = relative.begin(); part != relative.end(); ++part) {
        const auto name = part->string();
        if (name.size() > longest) {
            return kNameTooLong;
        }
        if (missing) {
            continue;
        }
        struct stat info {};
        if (::fstatat(current.get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
            missing = true;
            continue;
        }
        if (S_ISLNK(info.st_mode)) {
            return kThroughLink;
        }
        if (std::next(part) == relative.end()) {
            if (S_ISDIR(info.st_mode)) {
                return kFolderInTheWay;
            }
            break;
        }
        if (!S_ISDIR(info.st_mode)) {
            return kFileInTheWay;
        }
        Descriptor next(
            ::openat(current.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (next.get() < 0) {
            // Changed since it was looked at: saving walks the path again and says why.
            missing = true;
            continue;
        }
        current = std::move(next);
        longest = longestName(current.get());
    }
    return std::nullopt;
}

// Walks from the folder down to the destination one name at a time, never following a link (a
// link at any step refuses the destination) and making the missing folders; `opened` receives
// the destination's folder. Why the destination cannot be used, none when it can.
std::optional<std::string> walkDestination(const std::filesystem::path& folder,
                                           const std::filesystem::path& destination,
                                           Descriptor* opened) {
    Descriptor current(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (current.get() < 0) {
        return "the folder could not be opened: " + errorText(errno);
    }
    const auto relative = destination.lexically_relative(folder);
    const auto last = std::prev(relative.end());
    for (auto part = relative.begin(); part != last; ++part) {
        const auto name = part->string();
        Descriptor next(
            ::openat(current.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (next.get() < 0 && errno == ENOENT) {
            ::mkdirat(current.get(), name.c_str(), 0777);
            next = Descriptor(::openat(current.get(), name.c_str(),
                                       O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        }
        if (next.get() < 0) {
            const int error = errno;
            if (isLink(current.get(), name)) {
                return kThroughLink;
            }
            return "the folder could not be made: " + errorText(error);
        }
        current = std::move(next);
    }
    if (isLink(current.get(), last->string())) {
        return kThroughLink;
    }
    *opened = std::move(current);
    return std::nullopt;
}

// Hands progress to the GUI thread without flooding it: one delivery is queued at a time and
// takes the latest numbers when it runs.
class ProgressRelay : public std::enable_shared_from_this<ProgressRelay> {
public:
    explicit ProgressRelay(ContentFetcher::Progress handler) : m_handler(std::move(handler)) {}

    // Transfer thread.
    void report(std::int64_t received, std::int64_t expected) {
        {
            std::lock_guard lock(m_mutex);
            m_latest = {received, expected};
            if (m_queued) {
                return;
            }
            m_queued = true;
        }
        platform::runOnMain([self = shared_from_this()] { self->deliver(); });
    }

private:
    using Numbers = std::pair<std::int64_t, std::int64_t>;

    // GUI thread.
    void deliver() {
        Numbers latest;
        {
            std::lock_guard lock(m_mutex);
            m_queued = false;
            latest = m_latest;
        }
        if (latest == m_delivered) {
            return;
        }
        m_delivered = latest;
        m_handler(latest.first, latest.second);
    }

    const ContentFetcher::Progress m_handler;
    std::mutex m_mutex;
    Numbers m_latest{0, -1};
    bool m_queued = false;
    Numbers m_delivered{-1, -1};  // GUI thread only
};

// Where a fetch writes until its reply is complete: a file of a unique name in the folder,
// readable by the user alone, removed unless it was moved into place.
QString partialTemplate(const std::filesystem::path& folder) {
    return QFile::decodeName(folder.c_str()) + "/" +
           QString::fromUtf8(kPartialPrefix.data(), static_cast<qsizetype>(kPartialPrefix.size())) +
           "XXXXXX";
}

}  // namespace

struct ContentFetcher::Fetch {
    std::string url;
    std::filesystem::path folder;
    std::optional<std::filesystem::path> destination;
    // Why the URL has no destination.
    std::string refusal;
    Progress progress;
    Completion completion;
    std::shared_ptr<const DownloadCancellation> cancellation;
    Kind kind = Kind::pageDownload;
    // Its place in the order of asking.
    std::uint64_t order = 0;
    // Waiting for a transfer with its destination held (in m_ready).
    bool ready = false;
    // Left the queue without starting; skipped where it still stands behind its destination.
    bool dropped = false;

    bool cancelled() const { return cancellation && cancellation->isCancelled(); }
    int lane() const { return kind == Kind::insert ? 1 : 0; }
};

ContentFetcher& ContentFetcher::shared() {
    // Kept until the process ends; what is still running when the application quits is
    // cancelled, so no transfer outlives the event loop.
    static ContentFetcher* fetcher = [] {
        auto* made = new ContentFetcher();
        if (auto* application = QCoreApplication::instance()) {
            QObject::connect(application, &QCoreApplication::aboutToQuit, application,
                             [made] { made->abortAll(); });
        }
        return made;
    }();
    return *fetcher;
}

ContentFetcher::ContentFetcher() : ContentFetcher(Options{}) {}

ContentFetcher::ContentFetcher(Options options)
    : m_options(std::move(options)), m_session(m_options.download) {
    // The downloads' transfers and those kept for inserts.
    m_pool.setMaxThreadCount(std::max(1, m_options.maximumTransfers) +
                             std::max(1, m_options.insertTransfers));
    m_unstartedPool.setMaxThreadCount(1);
    m_alive->fetcher = this;
}

ContentFetcher::~ContentFetcher() {
    abortAll();
    {
        std::lock_guard lock(m_alive->mutex);
        m_alive->fetcher = nullptr;
    }
    // A fetch counts as completed before its pool step has ended; those steps end here, before
    // the members they use.
    m_pool.waitForDone();
    m_unstartedPool.waitForDone();
}

std::optional<std::filesystem::path> ContentFetcher::destination(
    std::string_view url, const std::filesystem::path& folder) {
    const auto parts = serviceurl::parse(url);
    if (!parts || folder.empty()) {
        return std::nullopt;
    }
    const QByteArray decoded =
        QByteArray::fromPercentEncoding(QByteArray::fromStdString(parts->path));
    // The normal form's path starts with "/", which is not a segment.
    const std::string path = decoded.toStdString().substr(1);
    std::filesystem::path result = folder;
    std::string::size_type start = 0;
    bool first = true;
    while (true) {
        const auto slash = path.find('/', start);
        const std::string segment =
            path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (segment.empty() || segment == "." || segment == ".." ||
            segment.find('\0') != std::string::npos || segment.find('\\') != std::string::npos ||
            (first && segment.starts_with(kPartialPrefix))) {
            return std::nullopt;
        }
        result /= segment;
        first = false;
        if (slash == std::string::npos) {
            return result;
        }
        start = slash + 1;
    }
}

std::filesystem::path ContentFetcher::folder() const {
    return m_options.folder ? *m_options.folder : platform::temporaryDirectory();
}

std::optional<std::filesystem::path> ContentFetcher::getContent(
    const std::string& url, Progress progress, Completion completion,
    std::shared_ptr<const DownloadCancellation> cancellation, Kind kind) {
    auto fetch = std::make_shared<Fetch>();
    fetch->url = url;
    fetch->folder = folder();
    fetch->destination = destination(url, fetch->folder);
    if (!fetch->destination) {
        fetch->refusal = serviceurl::parse(url) ? "the address's path names no file in the folder"
                                                : "the address is not an http or https URL";
    } else if (auto refused = checkDestination(fetch->folder, *fetch->destination)) {
        // Refused like a path that leaves the folder: a link can lead anywhere, and the rest
        // could never be saved.
        fetch->destination.reset();
        fetch->refusal = std::move(*refused);
    }
    fetch->progress = std::move(progress);
    fetch->completion = std::move(completion);
    fetch->cancellation = std::move(cancellation);
    fetch->kind = kind;
    auto place = fetch->destination;
    if (fetch->cancellation) {
        // Outside the lock: a cancellation set meanwhile tells at once, which takes the lock.
        fetch->cancellation->watch(this, [alive = m_alive, key = fetch->cancellation.get()] {
            std::lock_guard lock(alive->mutex);
            if (alive->fetcher) {
                alive->fetcher->dropCancelled(key);
            }
        });
    }
    std::lock_guard lock(m_mutex);
    ++m_unfinished;
    if (!fetch->destination || fetch->cancelled() || m_session.isCancelled()) {
        completeUnstarted({std::move(fetch)});
        return place;
    }
    enqueue(fetch);
    startWaiting();
    return place;
}

void ContentFetcher::enqueue(const std::shared_ptr<Fetch>& fetch) {
    fetch->order = m_asked++;
    if (fetch->cancellation) {
        m_byCancellation[fetch->cancellation.get()].emplace(fetch->order, fetch);
    }
    auto [held, first] = m_held.try_emplace(*fetch->destination);
    if (first) {
        fetch->ready = true;
        m_ready[fetch->lane()].emplace(fetch->order, fetch);
    } else {
        held->second.push_back(fetch);
    }
}

void ContentFetcher::startWaiting() {
    const int transfers[2] = {std::max(1, m_options.maximumTransfers),
                              std::max(1, m_options.insertTransfers)};
    for (int lane = 0; lane < 2; ++lane) {
        auto& ready = m_ready[lane];
        while (m_running[lane] < transfers[lane] && !ready.empty()) {
            auto fetch = std::move(ready.begin()->second);
            ready.erase(ready.begin());
            fetch->ready = false;
            if (fetch->cancellation) {
                const auto waiting = m_byCancellation.find(fetch->cancellation.get());
                waiting->second.erase(fetch->order);
                if (waiting->second.empty()) {
                    m_byCancellation.erase(waiting);
                }
            }
            ++m_running[lane];
            if (m_options.started) {
                m_options.started(fetch->url);
            }
            platform::runIn(m_pool, [this, fetch] { run(*fetch); });
        }
    }
}

void ContentFetcher::release(const std::filesystem::path& destination) {
    const auto held = m_held.find(destination);
    auto& later = held->second;
    while (!later.empty() && later.front()->dropped) {
        later.pop_front();
    }
    if (later.empty()) {
        m_held.erase(held);
        return;
    }
    auto next = std::move(later.front());
    later.pop_front();
    next->ready = true;
    m_ready[next->lane()].emplace(next->order, std::move(next));
}

void ContentFetcher::dropCancelled(const DownloadCancellation* cancellation) {
    std::lock_guard lock(m_mutex);
    const auto found = m_byCancellation.find(cancellation);
    if (found == m_byCancellation.end()) {
        return;
    }
    std::vector<std::shared_ptr<Fetch>> dropped;
    dropped.reserve(found->second.size());
    for (auto& [order, fetch] : found->second) {
        fetch->dropped = true;
        dropped.push_back(std::move(fetch));
    }
    m_byCancellation.erase(found);
    // Only once all are marked: a destination passes over those behind it that left too.
    for (const auto& fetch : dropped) {
        if (fetch->ready) {
            fetch->ready = false;
            m_ready[fetch->lane()].erase(fetch->order);
            release(*fetch->destination);
        }
    }
    startWaiting();
    completeUnstarted(std::move(dropped));
}

void ContentFetcher::completeUnstarted(std::vector<std::shared_ptr<Fetch>> fetches) {
    platform::runIn(m_unstartedPool, [this, fetches = std::move(fetches)] {
        for (const auto& fetch : fetches) {
            if (!fetch->destination) {
                logDownloadFailure(fetch->url, fetch->refusal);
                finish(*fetch, failure({}, fetch->refusal));
            } else {
                logDownloadFailure(fetch->url, std::string(kCancelledDownload));
                finish(*fetch, failure(*fetch->destination, std::string(kCancelledDownload)));
            }
        }
        std::lock_guard lock(m_mutex);
        m_unfinished -= static_cast<int>(fetches.size());
        if (m_unfinished == 0) {
            m_idle.notify_all();
        }
    });
}

void ContentFetcher::run(Fetch& fetch) {
    finish(fetch, transfer(fetch));
    std::lock_guard lock(m_mutex);
    --m_running[fetch.lane()];
    release(*fetch.destination);
    startWaiting();
    if (--m_unfinished == 0) {
        m_idle.notify_all();
    }
}

FetchOutcome ContentFetcher::transfer(const Fetch& fetch) {
    const auto& destination = *fetch.destination;
    if (fetch.cancelled()) {
        logDownloadFailure(fetch.url, std::string(kCancelledDownload));
        return failure(destination, std::string(kCancelledDownload));
    }
    // Looked at again now that its turn has come: the fetches before it may have changed it.
    if (auto refused = checkDestination(fetch.folder, destination)) {
        logDownloadFailure(fetch.url, *refused);
        return failure(destination, *refused);
    }
    std::error_code error;
    std::filesystem::create_directories(fetch.folder, error);
    QTemporaryFile partial(partialTemplate(fetch.folder));
    if (!partial.open()) {
        logSaveFailure("fail to write data", partial.errorString().toStdString());
        return failure(destination,
                       "the download could not be stored: " + partial.errorString().toStdString());
    }

    std::shared_ptr<ProgressRelay> relay;
    if (fetch.progress) {
        relay = std::make_shared<ProgressRelay>(fetch.progress);
    }
    const auto reply = m_session.download(
        fetch.url,
        [&partial](std::string_view bytes) {
            const auto size = static_cast<qint64>(bytes.size());
            return partial.write(bytes.data(), size) == size;
        },
        [&relay](std::int64_t received, std::int64_t expected) {
            if (relay) {
                relay->report(received, expected);
            }
        },
        fetch.cancellation.get());
    partial.close();
    if (!reply) {
        logDownloadFailure(fetch.url, reply.error());
        return failure(destination, reply.error());
    }
    if (partial.error() != QFileDevice::NoError) {
        logSaveFailure("fail to write data", partial.errorString().toStdString());
        return failure(destination,
                       "the download could not be stored: " + partial.errorString().toStdString());
    }

    // The folders are made and the file put in place through descriptors opened without
    // following links, so that a link planted meanwhile cannot lead the file out of the folder.
    Descriptor target;
    if (auto refused = walkDestination(fetch.folder, destination, &target)) {
        logSaveFailure("fail to create directory", *refused);
        return failure(destination, *refused);
    }
    // One step that replaces what is there: a reader sees the old file or the new one.
    const auto partialName = QFile::encodeName(partial.fileName()).toStdString();
    if (::renameat(AT_FDCWD, partialName.c_str(), target.get(), destination.filename().c_str()) !=
        0) {
        const auto why = errorText(errno);
        logSaveFailure("fail to write data", why);
        return failure(destination, "the download could not be stored: " + why);
    }
    partial.setAutoRemove(false);
    return FetchOutcome{true, destination, {}};
}

void ContentFetcher::finish(Fetch& fetch, const FetchOutcome& outcome) {
    if (fetch.completion) {
        auto completion = std::move(fetch.completion);
        fetch.completion = nullptr;
        completion(outcome);
    }
}

void ContentFetcher::abortAll() {
    m_session.cancelAll();
    std::unique_lock lock(m_mutex);
    // Nothing waiting starts any more: every fetch not started leaves the queue now.
    std::vector<std::shared_ptr<Fetch>> dropped;
    for (auto& [destination, later] : m_held) {
        for (auto& fetch : later) {
            if (!fetch->dropped) {
                fetch->dropped = true;
                dropped.push_back(fetch);
            }
        }
    }
    for (auto& ready : m_ready) {
        for (auto& [order, fetch] : ready) {
            fetch->dropped = true;
            fetch->ready = false;
            dropped.push_back(fetch);
        }
    }
    for (auto& ready : m_ready) {
        while (!ready.empty()) {
            const auto destination = *ready.begin()->second->destination;
            ready.erase(ready.begin());
            release(destination);
        }
    }
    m_byCancellation.clear();
    if (!dropped.empty()) {
        std::sort(dropped.begin(), dropped.end(),
                  [](const auto& a, const auto& b) { return a->order < b->order; });
        completeUnstarted(std::move(dropped));
    }
    m_idle.wait(lock, [this] { return m_unfinished == 0; });
}

bool ContentFetcher::waitForIdle(std::chrono::milliseconds limit) {
    std::unique_lock lock(m_mutex);
    return m_idle.wait_for(lock, limit, [this] { return m_unfinished == 0; });
}

}  // namespace orvane
