#pragma once

#include <string>

#include <QProcessEnvironment>
#include <QTemporaryDir>

namespace orvane::bench {

// The environment of a program run as a user whose home, folders and runtime folder all lie in
// `home` (a first run: nothing is there yet), talking to the content service at `service`.
inline QProcessEnvironment freshUserEnvironment(const QTemporaryDir& home,
                                                const std::string& service) {
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", home.path());
    environment.insert("XDG_CONFIG_HOME", home.filePath("config"));
    environment.insert("XDG_CACHE_HOME", home.filePath("cache"));
    environment.insert("XDG_DATA_HOME", home.filePath("data"));
    environment.insert("XDG_RUNTIME_DIR", home.path());
    environment.insert("ORVANE_SERVICE_URL", QString::fromStdString(service));
    return environment;
}

}  // namespace orvane::bench
