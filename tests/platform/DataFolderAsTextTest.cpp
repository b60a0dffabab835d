#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QSettings>
#include <QTemporaryDir>

#include "platform/DataFolderAsText.h"

namespace orvane {
namespace {

// Qt's own settings (where the file panels were last) are written in the user's config folder
// under its real name, also where that name is no text, and nothing appears beside it under
// another name. Each case runs in a child process of its own: Qt's settings path is one for the
// process.
TEST(DataFolderAsText, QtsOwnSettingsAreWrittenInTheConfigFolderUnderItsRealName) {
    GTEST_FLAG_SET(death_test_style, "fast");
    struct Case {
        const char* name;
        // Below the test's folder.
        std::string home;
        // Unset when empty.
        std::string configHome;
        // Where Qt's settings file must be.
        std::string written;
    };
    const std::vector<Case> cases{
        {"a home whose name is Latin-1", "h\xe9", "", "h\xe9/.config/QtProject.conf"},
        {"a config folder whose name is Latin-1, not made yet", "home", "c\xe9",
         "c\xe9/QtProject.conf"},
        {"a home whose name is text", "h\xc3\xa9", "", "h\xc3\xa9/.config/QtProject.conf"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        const std::filesystem::path root = folder.path().toStdString();
        std::filesystem::create_directory(root / c.home);
        EXPECT_EXIT(
            {
                ::setenv("HOME", (root / c.home).c_str(), 1);
                if (c.configHome.empty()) {
                    ::unsetenv("XDG_CONFIG_HOME");
                } else {
                    ::setenv("XDG_CONFIG_HOME", (root / c.configHome).c_str(), 1);
                }
                platform::keepQtFilesInTheUsersFolders();
                {
                    QSettings settings(QSettings::UserScope, QStringLiteral("QtProject"));
                    settings.setValue(QStringLiteral("FileDialog/lastVisited"),
                                      QStringLiteral("file:///"));
                }
                std::exit(0);
            },
            ::testing::ExitedWithCode(0), "");
        EXPECT_TRUE(std::filesystem::is_regular_file(root / c.written));
        std::vector<std::string> beside;
        for (const auto& entry : std::filesystem::directory_iterator(root)) {
            beside.push_back(entry.path().filename().string());
        }
        std::vector<std::string> expected{c.home};
        if (!c.configHome.empty()) {
            expected.push_back(c.configHome);
        }
        std::sort(expected.begin(), expected.end());
        std::sort(beside.begin(), beside.end());
        EXPECT_EQ(beside, expected);
        // Removed by their bytes: the temporary folder's own removal reads names as UTF-8 and
        // would leave those that are not on the machine.
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
}

}  // namespace
}  // namespace orvane
