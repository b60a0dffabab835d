#pragma once

#include <optional>
#include <string>
#include <vector>

namespace orvane {

// Runs a system command to its end and gives its standard output; none when the output is not
// valid UTF-8 or the command cannot be started. Standard input and error stay the application's.
// Blocks the calling thread; any thread.
std::optional<std::string> runProcess(const std::string& launchPath,
                                      const std::vector<std::string>& arguments = {});

}  // namespace orvane
