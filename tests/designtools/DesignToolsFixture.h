#pragma once

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QTest>
#include <QThread>
#include <QThreadPool>

#include "app/HomeViewModel.h"
#include "bridge/FakeJsPage.h"
#include "webbridge/Native.h"
#include "client/Client.h"
#include "host/ApplicationKind.h"
#include "platform/Dispatch.h"
#include "support/TestPlatform.h"

namespace orvane::test {

// One script that reached the script service, and whether it ran on the GUI thread.
struct ScriptRun {
    std::string text;
    bool onMainThread = false;
    bool operator==(const ScriptRun&) const = default;
};

// A root view model over a host choice the case makes (PowerPoint, chosen and installed, unless
// it says otherwise), with a client that sends nothing and a script service that notes the thread
// of every run. Scripts may be held back: a held run waits (at most ten seconds) until released.
class DesignToolsFixture : public ::testing::Test {
protected:
    DesignToolsFixture() {
        Client::Session::Options options;
        options.baseUrl = "http://127.0.0.1:1/v7";
        options.withCache = false;
        session = std::make_unique<Client::Session>(options);
        client = std::make_unique<Client>(*session);
        platform.scripts.answerWith([this](const std::string& text) {
            std::shared_future<void> gate;
            {
                const std::lock_guard lock(m_mutex);
                gate = m_gate;
                ++m_started;
            }
            if (gate.valid()) {
                gate.wait_for(std::chrono::seconds(10));
            }
            const bool onMain = QThread::currentThread() == QCoreApplication::instance()->thread();
            const std::lock_guard lock(m_mutex);
            m_runs.push_back({text, onMain});
            return platform::ScriptOutcome{platform::ScriptValue::text(""), std::nullopt};
        });
        useHost("powerPoint", true);
    }

    ~DesignToolsFixture() override {
        release();
        platform::backgroundPool().waitForDone(20000);
        setCurrentApplicationKind(ApplicationKind::powerPoint);
    }

    // Chooses the host and makes the root view model that reads the choice.
    void useHost(const std::string& kind, bool powerPointInstalled) {
        platform.settings.setString("Orvane.NoUserDefault.applicationKind", "false");
        platform.chooseHost(kind);
        if (powerPointInstalled) {
            platform.installPowerPoint();
        } else {
            platform.files.remove(kPowerPointPath);
        }
        root.reset();
        root = std::make_unique<HomeViewModel>(native, *client, std::make_unique<FakeJsPage>());
    }

    std::vector<ScriptRun> runs() const {
        const std::lock_guard lock(m_mutex);
        return m_runs;
    }
    int started() const {
        const std::lock_guard lock(m_mutex);
        return m_started;
    }
    // Runs from now on wait until release().
    void hold() {
        const std::lock_guard lock(m_mutex);
        m_release = std::promise<void>();
        m_gate = m_release.get_future().share();
    }
    void release() {
        const std::lock_guard lock(m_mutex);
        if (m_gate.valid()) {
            m_release.set_value();
            m_gate = {};
        }
    }
    // A bounded poll until `count` runs are done and the background pool is idle.
    bool waitForRuns(std::size_t count) {
        const bool reached = QTest::qWaitFor([&] { return runs().size() >= count; }, 20000);
        platform::backgroundPool().waitForDone(20000);
        return reached;
    }

    TestPlatform platform;
    Native native;
    std::unique_ptr<Client::Session> session;
    std::unique_ptr<Client> client;
    std::unique_ptr<HomeViewModel> root;

private:
    mutable std::mutex m_mutex;
    std::vector<ScriptRun> m_runs;
    int m_started = 0;
    std::promise<void> m_release;
    std::shared_future<void> m_gate;
};

}  // namespace orvane::test
