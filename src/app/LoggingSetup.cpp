/*
 * Forwards logging setup and the log file's location to the platform logger.
 */
#include "app/LoggingSetup.h"

#include "platform/Log.h"

namespace orvane {

void setUpLogging() {
    platform::addConsoleLogTarget();
    platform::addFileLogTarget();
}

std::filesystem::path logFile() {
    return platform::logFilePath();
}

}  // namespace orvane
