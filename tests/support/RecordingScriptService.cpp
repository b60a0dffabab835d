/*
 * A scripting service for tests that records, under one mutex, each source it compiles and
 * executes, and answers each execution from a queue of set outcomes first, then from a responder
 * function, then with empty text. Compiling fails with no value when m_failCompile is set, yet the
 * source is still recorded. clear() empties the queue and both records but keeps the responder.
 */
#include "support/RecordingScriptService.h"

namespace orvane::test {

std::optional<platform::CompiledScript> RecordingScriptService::compile(const std::string& source) {
    std::lock_guard lock(m_mutex);
    m_compiled.push_back(source);
    if (m_failCompile) {
        return std::nullopt;
    }
    return platform::CompiledScript{source};
}

platform::ScriptOutcome RecordingScriptService::execute(const platform::CompiledScript& script) {
    std::lock_guard lock(m_mutex);
    m_executed.push_back(script.source);
    // Queued outcomes are used once each, in the order queued: after two answer() calls, the third
    // execution falls through to the responder.
    if (!m_answers.empty()) {
        auto outcome = std::move(m_answers.front());
        m_answers.pop_front();
        return outcome;
    }
    if (m_responder) {
        return m_responder(script.source);
    }
    return {platform::ScriptValue::text(""), std::nullopt};
}

void RecordingScriptService::answer(platform::ScriptValue value) {
    std::lock_guard lock(m_mutex);
    m_answers.push_back({std::move(value), std::nullopt});
}

void RecordingScriptService::answerNothing() {
    std::lock_guard lock(m_mutex);
    m_answers.push_back({std::nullopt, std::nullopt});
}

void RecordingScriptService::answerError(platform::ScriptErrorInfo error) {
    std::lock_guard lock(m_mutex);
    m_answers.push_back({std::nullopt, std::move(error)});
}

void RecordingScriptService::answerWith(
    std::function<platform::ScriptOutcome(const std::string&)> responder) {
    std::lock_guard lock(m_mutex);
    m_responder = std::move(responder);
}

std::vector<std::string> RecordingScriptService::executed() const {
    std::lock_guard lock(m_mutex);
    return m_executed;
}

std::vector<std::string> RecordingScriptService::compiled() const {
    std::lock_guard lock(m_mutex);
    return m_compiled;
}

std::string RecordingScriptService::lastExecuted() const {
    std::lock_guard lock(m_mutex);
    // An empty string when nothing has been executed yet.
    return m_executed.empty() ? std::string() : m_executed.back();
}

void RecordingScriptService::clear() {
    std::lock_guard lock(m_mutex);
    m_answers.clear();
    m_compiled.clear();
    m_executed.clear();
}

}  // namespace orvane::test
