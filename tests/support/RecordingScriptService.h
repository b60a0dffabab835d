#pragma once

#include <atomic>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/ScriptService.h"

namespace orvane::test {

// A script service that runs nothing: it keeps every script text it was asked to run and answers
// with canned outcomes, first the queued ones in order, then the default (empty text).
class RecordingScriptService final : public platform::ScriptService {
public:
    std::optional<platform::CompiledScript> compile(const std::string& source) override;
    platform::ScriptOutcome execute(const platform::CompiledScript& script) override;

    void answer(platform::ScriptValue value);
    void answerText(std::string text) { answer(platform::ScriptValue::text(std::move(text))); }
    void answerNothing();
    void answerError(platform::ScriptErrorInfo error);
    // Answers every later run by looking at its text (after the queued answers are used).
    void answerWith(std::function<platform::ScriptOutcome(const std::string&)> responder);
    void failCompiling(bool fail) { m_failCompile = fail; }
    // Whether the service says scripts can run at all (they can unless told otherwise).
    void setCanRun(bool canRun) { m_canRun = canRun; }
    bool canRun() const override { return m_canRun; }

    std::vector<std::string> executed() const;
    std::vector<std::string> compiled() const;
    std::string lastExecuted() const;
    void clear();

private:
    mutable std::mutex m_mutex;
    bool m_failCompile = false;
    std::atomic<bool> m_canRun = true;
    std::deque<platform::ScriptOutcome> m_answers;
    std::function<platform::ScriptOutcome(const std::string&)> m_responder;
    std::vector<std::string> m_compiled;
    std::vector<std::string> m_executed;
};

}  // namespace orvane::test
