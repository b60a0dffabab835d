#pragma once

#include <cstdlib>
#include <string>

#include <QTemporaryDir>

namespace orvane::test {

// The user's folders of a test program in a temporary folder of its own (HOME and the XDG
// folders), gone with the object: no test reads or writes the real ones. Made first in main,
// before anything reads them.
class PrivateHome {
public:
    PrivateHome() {
        if (!m_folder.isValid()) {
            return;
        }
        const std::string root = m_folder.path().toStdString();
        ::setenv("HOME", root.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
        ::setenv("XDG_CACHE_HOME", (root + "/cache").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
    }

    bool isValid() const { return m_folder.isValid(); }
    std::string path() const { return m_folder.path().toStdString(); }

private:
    QTemporaryDir m_folder;
};

}  // namespace orvane::test
