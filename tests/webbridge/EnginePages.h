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

// A page body that asks "application.stays" in rounds of twenty requests, each round once the one
// before has been answered whole, until `stop` is set: a request that is never answered stops it.
inline const std::string kAsksInRounds = R"(<body><script>
var answered = 0, stop = false;
function round() { for (var i = 0; i < 20; ++i) { post({method: 'application.stays', callback: 'heard'}); } }
function heard() { if (++answered % 20 === 0 && !stop) { round(); } }
round();
</script>)";

}  // namespace orvane::test
