#pragma once

#include <map>
#include <string>

#include "app/ShellFixture.h"
#include "webbridge/BrowserViewModel.h"

namespace orvane::test {

// The shell with fake pages for the browser windows (each starts at
// "https://service.test/<id>") and helpers that post bridge requests from a page.
class BrowserWindowFixture : public ShellFixture {
protected:
    AppDelegate& start() {
        native.setBrowserPageFactory([this](const std::string& id) {
            auto page = std::make_unique<FakeJsPage>(
                QUrl("https://service.test/" + QString::fromStdString(id)));
            pages[id] = page.get();
            return page;
        });
        auto& app = makeDelegate();
        native.trustedOrigins().trust(library->url());
        return app;
    }
    // From the library page, answered to "cb".
    void post(const std::string& method, const json::Json& params) {
        postFrom(*library, method, params);
    }
    void postFrom(FakeJsPage& page, const std::string& method, const json::Json& params) {
        json::Json body{{"method", method}, {"callback", "cb"}};
        if (!params.is_null()) {
            body["params"] = params.is_string() ? params.get<std::string>() : params.dump();
        }
        page.post(body);
        drainAll();
    }
    // Opens a browser window through the bridge and shows its page at the address.
    ScrollWindow* openBrowser(const std::string& id, const std::string& url) {
        post("browser.open", {{"id", id}, {"url", url}});
        return delegate->window(id);
    }

    std::map<std::string, FakeJsPage*> pages;
};

}  // namespace orvane::test
