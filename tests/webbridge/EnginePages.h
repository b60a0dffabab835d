#pragma once

#include <string>

// What the web engine's tests of the bridge share about their pages.
namespace orvane::test {

// How long a test waits for a page to load or answer.
inline constexpr int kWaitMs = 20000;

// What every test page starts with: its callback keeps the answers it receives, in order.
inline const std::string kPageHead = R"(<!doctype html><html><head><title>t</title><script>
window.answers = [];
function cb(answer) { answers.push(JSON.stringify(answer)); }
function post(body) { return window.webkit.messageHandlers.external.postMessage(body); }
</script></head>)";

}  // namespace orvane::test
