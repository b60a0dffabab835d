#pragma once

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bridge/BridgeTestSupport.h"
#include "bridge/FakeJsPage.h"
#include "host/ApplicationKind.h"
#include "host/PowerPointGoldens.h"
#include "support/TestPlatform.h"
#include "webbridge/Native.h"

namespace orvane::test {

// A request whose handler asks the user first, with the host as given and alerts held until the
// test answers them.
struct HeldAlertRequest {
    json::Json body;
    ApplicationKind host = ApplicationKind::powerPoint;
    bool powerPointInstalled = true;
    bool scriptsRun = true;
};

// What came of it: the alerts that came up, what the page heard while the first was up, and what
// it heard (times as T) once the user had answered it with the button.
struct HeldAlertOutcome {
    std::size_t alerts = 0;
    std::size_t heardWhileUp = 0;
    std::vector<std::string> answers;
    std::vector<std::string> scriptsCompiled;
    std::vector<std::string> storePagesOpened;
};

// The request sent once from a trusted page, with its host chosen and alerts held: its alert is
// up until the test answers it. The bridge is made once the platform is set up, and goes after
// the page.
struct AlertUp {
    explicit AlertUp(const HeldAlertRequest& request) : current(request.host) {
        platform.chooseHost(std::string(rawValue(request.host)));
        if (request.powerPointInstalled) {
            platform.installPowerPoint();
        }
        platform.scripts.setCanRun(request.scriptsRun);
        platform.dialogs.holdAlerts(true);
        native.emplace();
        native->trustedOrigins().trust(page.url());
        native->dispatch(&page, request.body, "libraries");
        drainMainQueue();
    }

    TestPlatform platform;
    ScopedCurrentKind current;
    std::optional<Native> native;
    FakeJsPage page;
};

inline HeldAlertOutcome sendAndAnswer(const HeldAlertRequest& request, std::optional<int> button) {
    AlertUp up(request);
    auto& [platform, current, native, page] = up;

    HeldAlertOutcome outcome;
    outcome.alerts = platform.dialogs.alerts().size();
    outcome.heardWhileUp = static_cast<std::size_t>(page.scripts.size());
    if (platform.dialogs.answerHeldAlert(button)) {
        drainMainQueue();
    }
    bool inRange = false;
    outcome.answers = withoutTimes(page.scripts, 0, nowSeconds(), &inRange);
    EXPECT_TRUE(inRange);
    outcome.scriptsCompiled = platform.scripts.compiled();
    outcome.storePagesOpened = platform.workspace.urls();
    return outcome;
}

}  // namespace orvane::test
