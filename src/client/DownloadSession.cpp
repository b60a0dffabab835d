#include "client/DownloadSession.h"

#include <memory>
#include <mutex>

#include <curl/curl.h>

#include "client/CurlHandle.h"
#include "client/ServiceUrl.h"

namespace orvane {

namespace {

bool isSuccess(long status) {
    return status >= 200 && status < 300;
}

bool isRedirect(long status) {
    return status >= 300 && status < 400;
}

// What the curl callbacks share with the transfer.
struct Transfer {
    CURL* curl = nullptr;
    const DownloadSession* session = nullptr;
    const DownloadSession::Sink* sink = nullptr;
    const DownloadSession::Progress* progress = nullptr;
    std::int64_t received = 0;
    long refusedStatus = 0;
    bool sinkFailed = false;
};

std::size_t receive(char* data, std::size_t size, std::size_t count, void* context) {
    auto& transfer = *static_cast<Transfer*>(context);
    const std::size_t length = size * count;
    if (transfer.session->isCancelled()) {
        return 0;
    }
    long status = 0;
    curl_easy_getinfo(transfer.curl, CURLINFO_RESPONSE_CODE, &status);
    if (isRedirect(status)) {
        return length;  // the body of a redirect that curl follows: not part of the file
    }
    if (!isSuccess(status)) {
        transfer.refusedStatus = status;
        return 0;
    }
    if (!(*transfer.sink)(std::string_view(data, length))) {
        transfer.sinkFailed = true;
        return 0;
    }
    transfer.received += static_cast<std::int64_t>(length);
    if (*transfer.progress) {
        curl_off_t expected = -1;
        if (curl_easy_getinfo(transfer.curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &expected) !=
            CURLE_OK) {
            expected = -1;
        }
        (*transfer.progress)(transfer.received, static_cast<std::int64_t>(expected));
    }
    return length;
}

int checkCancelled(void* context, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<Transfer*>(context)->session->isCancelled() ? 1 : 0;
}

std::string statusText(long status) {
    return "the server answered with status " + std::to_string(status);
}

}  // namespace

DownloadSession::DownloadSession() : DownloadSession(Options{}) {}

DownloadSession::DownloadSession(Options options) : m_options(std::move(options)) {}

void DownloadSession::cancelAll() {
    m_cancelled.store(true);
}

Expected<DownloadSession::Reply, std::string> DownloadSession::download(
    const std::string& url, const Sink& sink, const Progress& progress) const {
    if (isCancelled()) {
        return unexpected(std::string("the download was cancelled"));
    }
    const auto parts = serviceurl::parse(url);
    if (!parts) {
        return unexpected(std::string("the address is not an http or https URL"));
    }
    initialiseCurl();
    CurlEasyHandle handle(curl_easy_init());
    if (!handle) {
        return unexpected(std::string("the transfer could not be set up"));
    }
    CURL* curl = handle.get();
    char errorText[CURL_ERROR_SIZE] = {};
    Transfer transfer{curl, this, &sink, &progress};

    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (m_options.certificateAuthorities) {
        curl_easy_setopt(curl, CURLOPT_CAINFO, m_options.certificateAuthorities->c_str());
    }
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    const auto idle = static_cast<long>(m_options.idleTimeout.count());
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, idle);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, idle);
    if (serviceurl::isLoopbackHost(parts->host)) {
        curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");  // this machine is never behind a proxy
    }
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &receive);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &checkCancelled);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);

    const CURLcode result = curl_easy_perform(curl);
    if (isCancelled()) {
        return unexpected(std::string("the download was cancelled"));
    }
    if (transfer.refusedStatus != 0) {
        return unexpected(statusText(transfer.refusedStatus));
    }
    if (transfer.sinkFailed) {
        return unexpected(std::string("the file could not be written"));
    }
    if (result != CURLE_OK) {
        return unexpected(
            std::string(errorText[0] != '\0' ? errorText : curl_easy_strerror(result)));
    }
    Reply reply;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply.status);
    if (!isSuccess(reply.status)) {
        return unexpected(statusText(reply.status));
    }
    reply.bytes = transfer.received;
    return reply;
}

}  // namespace orvane
