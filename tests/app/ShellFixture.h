#pragma once

#include <cstdlib>
#include <functional>
#include <memory>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include "app/AppDelegate.h"
#include "bridge/FakeJsPage.h"
#include "client/Client.h"
#include "platform/Dispatch.h"
#include "support/TestPlatform.h"
#include "support/standin/StandIn.h"
#include "webbridge/Native.h"

namespace orvane::test {

// Runs queued GUI-thread and background work until both are idle.
inline void drainAll() {
    for (int round = 0; round < 5; ++round) {
        platform::backgroundPool().waitForDone();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents();
    }
}

inline bool waitFor(const std::function<bool()>& condition) {
    return QTest::qWaitFor(condition, 20000);
}

// An application delegate with its own bridge and service client on the stand-in (also the
// built-in address, which portal discovery asks), a library page that loads nothing, and an
// exit that records its status.
class ShellFixture : public ::testing::Test {
protected:
    ShellFixture() {
        EXPECT_TRUE(folder.isValid());
        ::setenv("ORVANE_SERVICE_URL", standIn.origin().c_str(), 1);
        Client::Session::Options options;
        options.baseUrl = standIn.apiBase();
        options.withCache = false;
        session = std::make_unique<Client::Session>(options);
        client = std::make_unique<Client>(*session);
    }
    ~ShellFixture() override {
        drainAll();
        delegate.reset();
        drainAll();
        ::unsetenv("ORVANE_SERVICE_URL");
    }

    AppDelegate& makeDelegate() {
        auto page = std::make_unique<FakeJsPage>();
        library = page.get();
        return makeDelegateOver(std::move(page));
    }
    // The same over real web engine pages: the library shows what the service names.
    AppDelegate& makeDelegateWithPages() { return makeDelegateOver(nullptr); }

    // Without a page, the delegate makes the library's real one.
    AppDelegate& makeDelegateOver(std::unique_ptr<JsPage> libraryPage) {
        AppDelegate::Options options;
        options.native = &native;
        options.client = client.get();
        options.libraryPage = std::move(libraryPage);
        options.setUpLogging = false;
        delegate = std::make_unique<AppDelegate>(std::move(options));
        delegate->setExitHandler([this](int status) { exits.push_back(status); });
        return *delegate;
    }

    TestPlatform platform;
    QTemporaryDir folder;
    StandIn standIn;
    Native native;
    std::unique_ptr<Client::Session> session;
    std::unique_ptr<Client> client;
    FakeJsPage* library = nullptr;
    std::vector<int> exits;
    std::unique_ptr<AppDelegate> delegate;
};

}  // namespace orvane::test
