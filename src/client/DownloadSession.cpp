/*
 * Runs one GET per download() through performTransfer, with a DownloadSink that passes each piece
 * of a 2xx body to the caller's sink and progress callback. The same DownloadSink answers the
 * transfer's cancellation polls from both the session-wide flag and the caller's own cancellation.
 * Cancellation is checked before the request is built and again after the transfer returns, so a
 * cancelled download fails with kCancelledDownload whatever curl reported.
 */
#include "client/DownloadSession.h"

namespace orvane {

namespace {

// 200 through 299 count as success; the same test gates the body pieces in take() and the final
// status in download().
bool isSuccess(long status) {
    return status >= 200 && status < 300;
}

std::string statusText(long status) {
    return "the server answered with status " + std::to_string(status);
}

// Hands a 2xx body to the download's sink and reports progress; refuses any other body.
class DownloadSink final : public ReplySink {
public:
    DownloadSink(const DownloadSession& session, const DownloadCancellation* cancellation,
                 const DownloadSession::Sink& sink, const DownloadSession::Progress& progress)
        : m_session(session), m_cancellation(cancellation), m_sink(sink), m_progress(progress) {}

    // A returned text stops the transfer: a non-2xx body is refused at its first piece, so none of
    // an error body reaches the sink. m_received feeds progress, e.g. pieces of 16384 and 8000
    // bytes report 16384, then 24384, against the announced length or -1.
    std::optional<std::string> take(long status, std::string_view bytes,
                                    std::int64_t announced) override {
        if (!isSuccess(status)) {
            return statusText(status);
        }
        if (!m_sink(bytes)) {
            return std::string("the file could not be written");
        }
        m_received += static_cast<std::int64_t>(bytes.size());
        if (m_progress) {
            m_progress(m_received, announced);
        }
        return std::nullopt;
    }
    bool cancelled() const override {
        return m_session.isCancelled() || (m_cancellation && m_cancellation->isCancelled());
    }
    std::int64_t received() const { return m_received; }

private:
    const DownloadSession& m_session;
    const DownloadCancellation* m_cancellation;
    // Held by reference; the object is a local of download(), so the caller's Sink and Progress
    // outlive it.
    const DownloadSession::Sink& m_sink;
    const DownloadSession::Progress& m_progress;
    std::int64_t m_received = 0;
};

}  // namespace

DownloadSession::DownloadSession() : DownloadSession(Options{}) {}

DownloadSession::DownloadSession(Options options) : m_options(std::move(options)) {}

void DownloadSession::cancelAll() {
    m_cancelled.store(true);
}

Expected<DownloadSession::Reply, std::string> DownloadSession::download(
    const std::string& url, const Sink& sink, const Progress& progress,
    const DownloadCancellation* cancellation) const {
    DownloadSink body(*this, cancellation, sink, progress);
    if (body.cancelled()) {
        return unexpected(std::string(kCancelledDownload));
    }
    HttpRequest request;
    request.method = "GET";
    request.url = url;
    request.limits = m_options.limits;
    request.certificateAuthorities = m_options.certificateAuthorities;
    const auto status = performTransfer(std::move(request), body);
    // Checked before the status, so a transfer stopped through cancelled() reports cancellation
    // rather than curl's abort error.
    if (body.cancelled()) {
        return unexpected(std::string(kCancelledDownload));
    }
    if (!status) {
        return unexpected(status.error());
    }
    // take() runs only when body bytes arrive, so a non-2xx reply with an empty body is refused
    // here instead.
    if (!isSuccess(status.value())) {
        return unexpected(statusText(status.value()));
    }
    return Reply{status.value(), body.received()};
}

}  // namespace orvane
