#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QUrl>

#include "client/Client.h"
#include "client/ClientShell.h"
#include "client/ClientTestSupport.h"
#include "platform/Dispatch.h"
#include "support/TestPlatform.h"
#include "support/standin/StandIn.h"

namespace orvane::test {

// The application around the client, recording what the client asks of it. Its exit records the
// status instead of ending the process.
class FakeClientShell final : public ClientShell {
public:
    bool initialing = true;
    std::vector<QUrl> loads;
    int libraryReloads = 0;
    int browserReloads = 0;
    int clientWebReloads = 0;
    int userWindowCloses = 0;
    std::vector<int> exits;
    // What bringingUpSettings answers, and the work handed to afterSettings.
    bool bringingUp = false;
    std::vector<std::function<void()>> afterSettingsWork;
    // Every call, in order.
    std::vector<std::string> calls;
    // Calls made off the GUI thread (none should be).
    mutable std::atomic<int> offGuiThread{0};

    FakeClientShell() = default;
    FakeClientShell& operator=(const FakeClientShell&) = delete;
    // Starts the record afresh.
    void reset() {
        initialing = true;
        loads.clear();
        libraryReloads = browserReloads = clientWebReloads = userWindowCloses = 0;
        exits.clear();
        bringingUp = false;
        afterSettingsWork.clear();
        calls.clear();
        offGuiThread = 0;
    }

    bool isInitialing() const override {
        note();
        return initialing;
    }
    void finishInitialing() override {
        note();
        calls.push_back("finishInitialing");
        initialing = false;
    }
    void loadInLibrary(const QUrl& url) override {
        note();
        calls.push_back("loadInLibrary");
        loads.push_back(url);
    }
    void reloadLibrary() override {
        note();
        calls.push_back("reloadLibrary");
        ++libraryReloads;
    }
    void reloadWebBrowsers() override {
        note();
        calls.push_back("reloadWebBrowsers");
        ++browserReloads;
    }
    void reloadClientWeb() override {
        note();
        calls.push_back("reloadClientWeb");
        ++clientWebReloads;
    }
    void closeUserWindow() override {
        note();
        calls.push_back("closeUserWindow");
        ++userWindowCloses;
    }
    void terminate(int status) override {
        note();
        calls.push_back("terminate");
        exits.push_back(status);
    }
    bool bringingUpSettings() const override {
        note();
        return bringingUp;
    }
    void afterSettings(std::function<void()> work) override {
        note();
        calls.push_back("afterSettings");
        afterSettingsWork.push_back(std::move(work));
    }

private:
    void note() const {
        if (!isGuiThread()) {
            ++offGuiThread;
        }
    }
};

// Runs queued GUI-thread work and background work until both are idle.
inline void drain() {
    for (int round = 0; round < 5; ++round) {
        platform::backgroundPool().waitForDone();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents();
    }
}

// A client on the stand-in, whose built-in address is the stand-in too (portal discovery asks
// the built-in address), with the fake shell installed.
class ClientOnStandIn : public ::testing::Test {
protected:
    ClientOnStandIn() {
        EXPECT_TRUE(folder.isValid());
        EXPECT_TRUE(standIn.isRunning());
        ::setenv("ORVANE_SERVICE_URL", standIn.origin().c_str(), 1);
        auto options = sessionOptions(standIn.apiBase(), folder);
        options.withCache = false;
        session = std::make_unique<Client::Session>(options);
        client = std::make_unique<Client>(*session);
        client->setShell(&shell);
    }
    ~ClientOnStandIn() override {
        // Work the client queued must not outlive it.
        drain();
        EXPECT_EQ(shell.offGuiThread, 0) << "the client touched the shell off the GUI thread";
        client->setShell(nullptr);
        drain();
        ::unsetenv("ORVANE_SERVICE_URL");
    }

    // Waits (bounded) until the condition holds, running queued work meanwhile.
    static bool waitFor(const std::function<bool()>& condition) {
        return QTest::qWaitFor(condition, 20000);
    }

    std::vector<std::string> paths() const {
        std::vector<std::string> result;
        for (const auto& request : standIn.requests()) {
            result.push_back(request.method + " " + request.path);
        }
        return result;
    }
    std::size_t count(const std::string& path) const { return standIn.requestsTo(path).size(); }

    TestPlatform platform;
    QTemporaryDir folder;
    StandIn standIn;
    FakeClientShell shell;
    std::unique_ptr<Client::Session> session;
    std::unique_ptr<Client> client;
};

}  // namespace orvane::test
