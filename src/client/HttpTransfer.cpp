#include "client/HttpTransfer.h"

#include <memory>
#include <mutex>

#include <curl/curl.h>

#include "client/CurlHandle.h"
#include "client/ServiceUrl.h"

namespace orvane {

namespace {

std::size_t collect(char* data, std::size_t size, std::size_t count, void* target) {
    static_cast<std::string*>(target)->append(data, size * count);
    return size * count;
}

std::optional<std::string> refusal(std::string_view url) {
    const auto parts = serviceurl::parse(url);
    if (!parts) {
        return "the address is not an http or https URL";
    }
    if (!serviceurl::isPermitted(*parts)) {
        return "plain http is only allowed to this machine";
    }
    return std::nullopt;
}

// One exchange without following redirects.
Expected<HttpReply, std::string> exchangeOnce(const HttpRequest& request,
                                              std::optional<std::string>& redirect) {
    CurlEasyHandle handle(curl_easy_init());
    if (!handle) {
        return unexpected(std::string("the transfer could not be set up"));
    }
    CURL* curl = handle.get();
    char errorText[CURL_ERROR_SIZE] = {};
    HttpReply reply;

    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (request.certificateAuthorities) {
        curl_easy_setopt(curl, CURLOPT_CAINFO, request.certificateAuthorities->c_str());
    }
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    const auto idle = static_cast<long>(request.idleTimeout.count());
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, idle);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, idle);
    if (const auto parts = serviceurl::parse(request.url);
        parts && serviceurl::isLoopbackHost(parts->host)) {
        curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");  // this machine is never behind a proxy
    }

    if (request.method == "GET" && !request.body) {
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    } else if (request.method == "POST" || request.body) {
        const std::string body = request.body.value_or(std::string());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        curl_easy_setopt(curl, CURLOPT_COPYPOSTFIELDS, body.data());
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    } else {
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    }

    curl_slist* headers = nullptr;
    for (const auto& [name, value] : request.headers) {
        // curl leaves out "Name:"; "Name;" sends the header with an empty value.
        const std::string line = value.empty() ? name + ";" : name + ": " + value;
        headers = curl_slist_append(headers, line.c_str());
    }
    headers = curl_slist_append(headers, "Expect:");
    CurlList headerList(headers);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headerList.get());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply.bytes);

    const CURLcode result = curl_easy_perform(curl);
    if (result != CURLE_OK) {
        return unexpected(
            std::string(errorText[0] != '\0' ? errorText : curl_easy_strerror(result)));
    }
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply.status);
    char* location = nullptr;
    if (reply.status >= 300 && reply.status < 400 &&
        curl_easy_getinfo(curl, CURLINFO_REDIRECT_URL, &location) == CURLE_OK && location) {
        redirect = std::string(location);
    }
    return reply;
}

}  // namespace

Expected<HttpReply, std::string> performTransfer(HttpRequest request) {
    initialiseCurl();
    for (int redirects = 0;; ++redirects) {
        if (const auto refused = refusal(request.url)) {
            return unexpected(*refused);
        }
        std::optional<std::string> redirect;
        auto reply = exchangeOnce(request, redirect);
        if (!reply || !redirect) {
            return reply;
        }
        if (redirects == kMaximumRedirects) {
            return unexpected(std::string("too many redirects"));
        }
        // What browsers do: 303 turns every method but HEAD into GET, and 301 and 302 turn a
        // POST into GET; 307 and 308 keep the method and the body.
        const long status = reply.value().status;
        if ((status == 303 && request.method != "HEAD") ||
            ((status == 301 || status == 302) && request.method == "POST")) {
            request.method = "GET";
            request.body.reset();
        }
        request.url = *redirect;
    }
}

}  // namespace orvane
