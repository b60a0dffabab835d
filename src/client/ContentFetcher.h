#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "client/DownloadCancellation.h"
#include "client/DownloadSession.h"
#include "platform/Dispatch.h"

namespace orvane {

// How one fetch ended.
struct FetchOutcome {
    // A complete 2xx reply is now the file at `file`. Only then does `file` name anything: a
    // failed fetch leaves whatever an earlier fetch saved there, which is not this URL's content.
    bool saved = false;
    // The destination (empty when the URL names none).
    std::filesystem::path file;
    // Why the fetch failed.
    std::string error;
};

// Fetches the files that pages name into the temporary directory, under the path of their URL,
// for the library inserts and the pages' own downloads.
//
// Each fetch downloads on one of the fetcher's pool threads with a transfer of its own, into a
// private temporary file beside the destination folders; only a complete 2xx reply is renamed
// into place, so a destination holds either nothing, an earlier complete file, or the new one,
// never a partial file or an error page. A destination that cannot take the file (a link on its
// path, a name longer than the file system takes, an entry in the way) fails the fetch before
// anything is asked of the server. Fetches of one destination run one after the other, in the
// order they were asked for. Every fetch completes exactly once.
//
// A page's download may trickle for hours while its server keeps above the minimum rate, and an
// insert is what a user waits on: downloads run at most `maximumTransfers` at once, and inserts
// have `insertTransfers` of their own that downloads never take, so an insert never waits for
// downloads, and one slow insert leaves the others transfers to run on.
//
// Pages may queue thousands of fetches: each step of the queue (asking, starting, finishing,
// cancelling) costs in proportion to the fetches it starts or ends, never a walk over all that
// wait. A fetch whose cancellation is set leaves the queue at once and completes, as cancelled,
// without being started.
//
// getContent() may be called on any thread. One process-wide instance (`shared()`), made on first
// use and cancelled when the application is about to quit; tests make their own.
class ContentFetcher {
public:
    struct Options {
        // The folder the destinations are under; none: the private temporary directory.
        std::optional<std::filesystem::path> folder = std::nullopt;
        DownloadSession::Options download = {};
        // Page downloads at once.
        int maximumTransfers = 4;
        // Inserts at once, on transfers of their own.
        int insertTransfers = 4;
        // Told of each fetch, by its URL, as it is handed to a transfer; with the fetcher's lock
        // held, so it must not call back into the fetcher (tests count what is started).
        std::function<void(const std::string& url)> started = nullptr;
    };

    // What a fetch is for: a file a page downloads, or one the application inserts into the
    // presentation.
    enum class Kind { pageDownload, insert };

    // Bytes received so far and the announced length, -1 when none was announced. Runs on the GUI
    // thread, in order; repeated reports that arrive before the GUI thread gets to them are merged
    // into the latest one, and a report never repeats the one before.
    using Progress = std::function<void(std::int64_t received, std::int64_t expected)>;
    // Runs once per fetch on the fetch's thread (never the GUI thread), after the file has been
    // saved or the fetch has failed.
    using Completion = std::function<void(const FetchOutcome& outcome)>;

    static ContentFetcher& shared();

    ContentFetcher();
    explicit ContentFetcher(Options options);
    // Cancels what is left and waits for it.
    ~ContentFetcher();
    ContentFetcher(const ContentFetcher&) = delete;
    ContentFetcher& operator=(const ContentFetcher&) = delete;

    // Where a URL's file goes: the folder followed by the URL's decoded path. Scheme, host, port,
    // query and fragment play no part. None unless the URL is http or https and every segment of
    // its path is a plain name: no empty segment (so no "/" path and no trailing "/"), no "." or
    // "..", no NUL or backslash, and the first segment is not one of the fetcher's own partial
    // files.
    static std::optional<std::filesystem::path> destination(std::string_view url,
                                                            const std::filesystem::path& folder);

    // Starts fetching the URL and returns its destination at once (none when it has none or
    // cannot take the file; the fetch then fails). Every call downloads again. Once the
    // cancellation is set, the fetch fails without starting, or stops and removes its partial
    // file.
    std::optional<std::filesystem::path> getContent(
        const std::string& url, Progress progress, Completion completion,
        std::shared_ptr<const DownloadCancellation> cancellation = nullptr,
        Kind kind = Kind::pageDownload);

    // Cancels every running and waiting fetch (each still completes, as failed) and waits until
    // all have completed. Later fetches fail at once.
    void abortAll();
    // Waits until no fetch is running or waiting, at most the limit; false on time-out.
    bool waitForIdle(std::chrono::milliseconds limit);

private:
    struct Fetch;

    std::filesystem::path folder() const;
    // On a pool thread: the whole fetch, up to its completion.
    void run(Fetch& fetch);
    FetchOutcome transfer(const Fetch& fetch);
    void finish(Fetch& fetch, const FetchOutcome& outcome);
    // The steps of the queue, m_mutex held. Queues a fetch asked for behind the earlier fetches
    // of its destination.
    void enqueue(const std::shared_ptr<Fetch>& fetch);
    // Hands to the pool the oldest ready fetches while their kind has transfers free.
    void startWaiting();
    // The fetch of a destination has ended or left the queue: the next one of it becomes ready.
    void release(const std::filesystem::path& destination);
    // Completes fetches that will never start, as failed, on a thread of their own.
    void completeUnstarted(std::vector<std::shared_ptr<Fetch>> fetches);
    // The waiting fetches of a cancellation leave the queue (the cancellation was set).
    void dropCancelled(const DownloadCancellation* cancellation);

    // Lets a cancellation reach the fetcher while, and only while, it exists.
    struct Alive {
        std::mutex mutex;
        ContentFetcher* fetcher = nullptr;
    };

    const Options m_options;
    DownloadSession m_session;

    mutable std::mutex m_mutex;  // guards the fields up to m_pool
    std::condition_variable m_idle;
    // The fetches asked for that have not completed yet.
    int m_unfinished = 0;
    std::uint64_t m_asked = 0;
    // Per kind: the fetches whose destination is theirs and that wait for a transfer, by the order
    // they were asked in.
    std::map<std::uint64_t, std::shared_ptr<Fetch>> m_ready[2];
    // Per kind: the fetches handed to the pool and not yet completed.
    int m_running[2] = {0, 0};
    // Each destination that a ready or running fetch holds, with the later fetches of it in the
    // order they were asked for (those that left the queue meanwhile are skipped): a destination
    // has one fetch at a time.
    std::map<std::filesystem::path, std::deque<std::shared_ptr<Fetch>>> m_held;
    // The fetches not yet started of each cancellation, by the order they were asked in.
    std::map<const DownloadCancellation*, std::map<std::uint64_t, std::shared_ptr<Fetch>>>
        m_byCancellation;

    const std::shared_ptr<Alive> m_alive = std::make_shared<Alive>();
    // Runs the fetches that startWaiting() hands it; it never has more than threads.
    platform::BackgroundPool m_pool;
    // Completes the fetches that are never started, apart from the transfers.
    platform::BackgroundPool m_unstartedPool;
};

}  // namespace orvane
