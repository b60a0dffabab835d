/*
 * Client operations for library content. It fetches the ribbon's buttons and opens a help
 * document, falling back to the browser. It also logs out, which closes the account window, posts
 * the logout and reloads the library.
 */
#include "client/BrowserAddress.h"
#include "client/Client.h"
#include "client/ClientShell.h"
#include "platform/Dispatch.h"

namespace orvane {

std::optional<std::vector<RibbonButtonModel>> Client::ribbonButtons() {
    const auto answer = requestWithRetry<std::vector<RibbonButtonModel>>(
        HttpMethod::get, "/ribbon/library/buttons", 0);
    if (!answer) {
        return std::nullopt;
    }
    return answer->body;
}

void Client::openDocument(std::string path, std::optional<DocumentModel> document) {
    platform::runInBackground([this, path = std::move(path), document = std::move(document)] {
        // Any answer counts as found, even one with a server error code; only the lack of any
        // answer falls back to the browser.
        const auto answer = requestWithRetry<Empty>(HttpMethod::get, path, document, 0);
        if (answer) {
            return;
        }
        // The fallback address is built from the same path and document data, so a GET carries
        // that data as query text here too.
        browseraddress::open(m_session.url(path, document));
    });
}

void Client::logout() {
    platform::runOnMain([this] {
        if (auto* current = shell()) {
            current->closeUserWindow();
        }
    });
    requestWithRetry<Empty>(HttpMethod::post, "/user/logout", 0);
    runOnGuiThread([this] {
        if (auto* current = shell()) {
            current->reloadLibrary();
        }
    });
}

}  // namespace orvane
