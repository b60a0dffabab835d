#include <sys/stat.h>

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "platform/StandardPaths.h"

namespace paths = orvane::platform;

namespace {

// Moves the caches folder for one test.
class CacheHome {
public:
    CacheHome() {
        m_previous = std::getenv("XDG_CACHE_HOME");
        ::setenv("XDG_CACHE_HOME", m_folder.path().toUtf8().constData(), 1);
    }
    ~CacheHome() { ::setenv("XDG_CACHE_HOME", m_previous.c_str(), 1); }
    std::filesystem::path path() const { return m_folder.path().toStdString(); }

private:
    QTemporaryDir m_folder;
    std::string m_previous;
};

TEST(StandardPaths, EnvironmentMovesEveryFolder) {
    CacheHome cache;
    EXPECT_EQ(paths::cachesDirectory(), cache.path());
    EXPECT_EQ(paths::configDirectory(), std::filesystem::path(std::getenv("XDG_CONFIG_HOME")));
    EXPECT_EQ(paths::homeDirectory(), std::filesystem::path(std::getenv("HOME")));
    EXPECT_EQ(paths::temporaryDirectory().parent_path().parent_path(), cache.path());
}

TEST(StandardPaths, TemporaryDirectoryIsPrivate) {
    CacheHome cache;
    const auto folder = paths::temporaryDirectory();
    struct stat info {};
    ASSERT_EQ(::lstat(folder.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(info.st_uid, ::getuid());
    EXPECT_NE(folder.parent_path(), std::filesystem::path("/tmp"));
}

TEST(StandardPaths, TemporaryDirectoryNeverFollowsALink) {
    CacheHome cache;
    QTemporaryDir elsewhere;
    const auto wanted = cache.path() / "orvane" / "tmp";
    std::filesystem::create_directories(wanted.parent_path());
    std::filesystem::create_directory_symlink(elsewhere.path().toStdString(), wanted);

    const auto folder = paths::temporaryDirectory();
    EXPECT_NE(folder, wanted);
    struct stat info {};
    ASSERT_EQ(::lstat(folder.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST(StandardPaths, LoosePermissionsOnOurOwnFolderAreTightened) {
    CacheHome cache;
    const auto wanted = cache.path() / "orvane" / "tmp";
    std::filesystem::create_directories(wanted);
    ::chmod(wanted.c_str(), 0777);
    EXPECT_EQ(paths::temporaryDirectory(), wanted);
    struct stat info {};
    ASSERT_EQ(::stat(wanted.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

}  // namespace
