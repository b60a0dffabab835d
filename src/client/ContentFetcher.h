#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "client/DownloadCancellation.h"
#include "client/DownloadSession.h"
#include "platform/Dispatch.h"
#include "platform/KeyedSerialQueue.h"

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
// getContent() may be called on any thread. One process-wide instance (`shared()`), made on first
// use and cancelled when the application is about to quit; tests make their own.
class ContentFetcher {
public:
    struct Options {
        // The folder the destinations are under; none: the private temporary directory.
        std::optional<std::filesystem::path> folder = std::nullopt;
        DownloadSession::Options download = {};
        int maximumTransfers = 4;
    };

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
        std::shared_ptr<const DownloadCancellation> cancellation = nullptr);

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

    const Options m_options;
    DownloadSession m_session;

    mutable std::mutex m_mutex;  // guards m_unfinished
    std::condition_variable m_idle;
    // The fetches asked for that have not completed yet.
    int m_unfinished = 0;

    // Runs the fetches, at most maximumTransfers at once.
    platform::BackgroundPool m_pool;
    // The fetches with a destination, keyed by it: one at a time per destination, in order.
    platform::KeyedSerialQueue m_queue{m_pool};
};

}  // namespace orvane
