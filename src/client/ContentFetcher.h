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
#include <set>
#include <string>
#include <string_view>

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
// have one transfer more that downloads never take, so an insert never waits for downloads.
//
// getContent() may be called on any thread. One process-wide instance (`shared()`), made on first
// use and cancelled when the application is about to quit; tests make their own.
class ContentFetcher {
public:
    struct Options {
        // The folder the destinations are under; none: the private temporary directory.
        std::optional<std::filesystem::path> folder = std::nullopt;
        DownloadSession::Options download = {};
        // Transfers at once that every fetch shares; inserts have one more of their own.
        int maximumTransfers = 4;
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
    // Hands to the pool every waiting fetch whose turn has come (m_mutex held).
    void startWaiting();

    const Options m_options;
    DownloadSession m_session;

    mutable std::mutex m_mutex;  // guards the fields up to m_pool
    std::condition_variable m_idle;
    // The fetches asked for that have not completed yet.
    int m_unfinished = 0;
    // The fetches not yet started, in the order they were asked for.
    std::deque<std::shared_ptr<Fetch>> m_waiting;
    // The fetches handed to the pool and not yet completed.
    int m_running = 0;
    // The destinations of those: a destination has one fetch at a time.
    std::set<std::filesystem::path> m_busy;

    // Runs the fetches that startWaiting() hands it; it never has more than threads.
    platform::BackgroundPool m_pool;
};

}  // namespace orvane
