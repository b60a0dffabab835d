/*
 * Serves HTML bodies registered by path, from a listener on its own thread, so a test's web engine
 * can load them over real HTTP or HTTPS. Both public constructors hand a plain or TLS server to
 * the private one. That one installs a single GET handler for every path, binds a free loopback
 * port and starts listening. The handler's workers and the test's thread share the page table and
 * request log under one mutex, so page() may be called while requests arrive. The destructor stops
 * the listener and joins its thread.
 */
#pragma once

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>
#include <QUrl>

namespace orvane::test {

// Serves fixed pages on loopback, each server its own origin; over TLS when given a certificate
// and key file.
class PageServer {
public:
    PageServer() : PageServer(std::make_unique<httplib::Server>(), "http") {}
    PageServer(const std::string& certificateFile, const std::string& keyFile)
        : PageServer(std::make_unique<httplib::SSLServer>(certificateFile.c_str(), keyFile.c_str()),
                     "https") {}

private:
    // m_serverHolder is declared before m_server, so it is filled first and m_server can bind to
    // the object it owns, plain or TLS alike.
    PageServer(std::unique_ptr<httplib::Server> server, std::string scheme)
        : m_serverHolder(std::move(server)),
          m_server(*m_serverHolder),
          m_scheme(std::move(scheme)) {
        // The path is logged before the lookup, so requestsTo also counts requests that got a 404.
        m_server.Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
            std::lock_guard lock(m_mutex);
            m_requested.push_back(request.path);
            const auto found = m_pages.find(request.path);
            if (found == m_pages.end()) {
                response.status = 404;
                return;
            }
            response.set_content(found->second, "text/html; charset=utf-8");
        });
        // The engine keeps several connections open; each needs a worker of its own.
        m_server.new_task_queue = [] { return new httplib::ThreadPool(32); };
        m_server.set_keep_alive_timeout(1);
        // Binding before the thread starts fixes m_port here, so url() is right as soon as
        // construction returns.
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
    }

public:
    // stop() makes listen_after_bind return, and only then can the thread be joined.
    ~PageServer() {
        m_server.stop();
        m_thread.join();
    }

    void page(const std::string& path, std::string html) {
        std::lock_guard lock(m_mutex);
        m_pages[path] = std::move(html);
    }
    // How many requests have asked for a path that begins with the prefix.
    std::size_t requestsTo(const std::string& prefix) {
        std::lock_guard lock(m_mutex);
        return std::size_t(
            std::count_if(m_requested.begin(), m_requested.end(),
                          [&](const std::string& path) { return path.starts_with(prefix); }));
    }
    QUrl url(const std::string& path) const {
        return QUrl(
            QString::fromStdString(m_scheme + "://127.0.0.1:" + std::to_string(m_port) + path));
    }

private:
    std::unique_ptr<httplib::Server> m_serverHolder;
    httplib::Server& m_server;
    std::string m_scheme;
    int m_port = 0;
    std::thread m_thread;
    std::mutex m_mutex;
    std::map<std::string, std::string> m_pages;
    std::vector<std::string> m_requested;
};

}  // namespace orvane::test
