#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QStringList>

#include "webbridge/HeldAlert.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ORVANE_TEST_SANITIZED_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define ORVANE_TEST_SANITIZED_ALLOCATOR 1
#endif
#endif

#ifdef ORVANE_TEST_SANITIZED_ALLOCATOR
// The sanitizer runtime's own count; GCC ships the runtime but not this header.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

namespace orvane::test {

// The bytes the process holds allocated now: what it keeps, whatever the allocator gave back to
// the system or not.
inline std::size_t allocatedBytes() {
#ifdef ORVANE_TEST_SANITIZED_ALLOCATOR
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}

// What a flood of large requests left behind while one alert was up.
struct WaitingFloodOutcome {
    // Shown in all: the first request's, then the one its copies waited for together.
    std::size_t alerts = 0;
    std::size_t heardWhileUp = 0;
    // Allocated bytes the waiting requests held, all together, once the flood was in.
    std::ptrdiff_t keptWhileUp = 0;
    // What the page heard once the alert was answered, times as T.
    std::vector<std::string> answers;
};

// Sends the request, whose handler asks the user, and then `count` copies of it whose params carry
// `padding` more bytes each (the record's members, then one member nobody reads), all while its
// alert is up; then answers every alert with the button.
inline WaitingFloodOutcome floodWhileAlertIsUp(const HeldAlertRequest& request,
                                               const json::Json& record, std::size_t count,
                                               std::size_t padding, std::optional<int> button) {
    AlertUp up(request);
    auto& [platform, current, native, page] = up;

    WaitingFloodOutcome outcome;
    {
        json::Json padded = record;
        padded["padding"] = std::string(padding, 'x');
        json::Json body = request.body;
        body["params"] = padded.dump();
        const std::size_t before = allocatedBytes();
        for (std::size_t i = 0; i < count; ++i) {
            native->dispatch(&page, body, "libraries");
        }
        drainMainQueue();
        outcome.keptWhileUp =
            static_cast<std::ptrdiff_t>(allocatedBytes()) - static_cast<std::ptrdiff_t>(before);
    }
    outcome.heardWhileUp = static_cast<std::size_t>(page.scripts.size());
    while (platform.dialogs.answerHeldAlert(button)) {
        drainMainQueue();
    }
    outcome.alerts = platform.dialogs.alerts().size();
    bool inRange = false;
    outcome.answers = withoutTimes(page.scripts, 0, nowSeconds(), &inRange);
    EXPECT_TRUE(inRange);
    return outcome;
}

// A page function's name of exactly `bytes` bytes (at least six): a dotted path.
inline std::string dottedCallback(std::size_t bytes) {
    std::string name = "window";
    while (name.size() + 6 <= bytes) {
        name += ".reply";
    }
    name.append(bytes - name.size(), 's');
    return name;
}

// What a flood of requests with long callbacks left behind while one alert was up.
struct CallbackFloodOutcome {
    std::size_t alerts = 0;
    // Allocated bytes the waiting requests held, all together, once the flood was in; what the
    // page was told meanwhile is not counted.
    std::ptrdiff_t keptWhileUp = 0;
    // What the page heard while the alert was up, and once it was answered: the flood's callback
    // written CB, times as T.
    std::vector<std::string> heardWhileUp;
    std::vector<std::string> answers;
};

// Sends the request, whose handler asks the user, and then `count` copies of it whose callback is
// a page function's name of `callbackBytes` bytes, all while its alert is up; then answers every
// alert with the button.
inline CallbackFloodOutcome floodOfCallbacksWhileAlertIsUp(const HeldAlertRequest& request,
                                                           std::size_t count,
                                                           std::size_t callbackBytes,
                                                           std::optional<int> button) {
    AlertUp up(request);
    auto& [platform, current, native, page] = up;

    const QString callback = QString::fromStdString(dottedCallback(callbackBytes));
    // The page keeps what it heard with the long name shortened, as it comes.
    QStringList heard;
    const auto takeHeard = [&](QStringList& into) {
        for (const auto& script : page.scripts) {
            into.append(script.startsWith(callback)
                            ? QStringLiteral("CB") + script.mid(callback.size())
                            : script);
        }
        page.scripts.clear();
    };
    CallbackFloodOutcome outcome;
    {
        json::Json body = request.body;
        body["callback"] = callback.toStdString();
        const std::size_t before = allocatedBytes();
        for (std::size_t i = 0; i < count; ++i) {
            native->dispatch(&page, body, "libraries");
            drainMainQueue();
            takeHeard(heard);
        }
        outcome.keptWhileUp =
            static_cast<std::ptrdiff_t>(allocatedBytes()) - static_cast<std::ptrdiff_t>(before);
    }
    bool inRange = false;
    outcome.heardWhileUp = withoutTimes(heard, 0, nowSeconds(), &inRange);
    EXPECT_TRUE(inRange);
    QStringList after;
    while (platform.dialogs.answerHeldAlert(button)) {
        drainMainQueue();
        takeHeard(after);
    }
    outcome.alerts = platform.dialogs.alerts().size();
    outcome.answers = withoutTimes(after, 0, nowSeconds(), &inRange);
    EXPECT_TRUE(inRange);
    return outcome;
}

}  // namespace orvane::test
