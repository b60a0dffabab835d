#pragma once

#include <filesystem>

namespace orvane {

// Adds the console destination and then the file destination to the process-wide logger. Called
// once by the application delegate, after the root view model exists.
void setUpLogging();

// The log file that the settings page opens.
std::filesystem::path logFile();

}  // namespace orvane
