#include <sys/stat.h>

#include <filesystem>
#include <fstream>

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

void touch(const std::filesystem::path& path) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << "x";
}

// A private temporary folder of the test's own, a file elsewhere, and a link in the folder to
// where that file lies.
class TemporaryFolderTest : public ::testing::Test {
protected:
    TemporaryFolderTest() {
        touch(outside);
        std::filesystem::create_directory_symlink(elsewhere.path().toStdString(),
                                                  temporary / "link");
    }

    CacheHome cache;
    const std::filesystem::path temporary = paths::temporaryDirectory();
    QTemporaryDir elsewhere;
    const std::filesystem::path outside =
        std::filesystem::path(elsewhere.path().toStdString()) / "keep.pdf";
};

TEST_F(TemporaryFolderTest, RemovesOnlyWhatLiesInsideTheTemporaryFolder) {
    namespace fs = std::filesystem;
    touch(temporary / "a.pdf");
    touch(temporary / "job" / "1.png");

    paths::removeTemporaryPath(temporary / "a.pdf");
    paths::removeTemporaryPath(temporary / "job");
    // A link goes, what it leads to stays.
    paths::removeTemporaryPath(temporary / "link");
    EXPECT_FALSE(fs::exists(temporary / "a.pdf"));
    EXPECT_FALSE(fs::exists(temporary / "job"));
    EXPECT_FALSE(fs::exists(fs::symlink_status(temporary / "link")));
    EXPECT_TRUE(fs::exists(outside));

    // Anything else stays.
    paths::removeTemporaryPath(outside);
    paths::removeTemporaryPath(temporary / ".." / "tmp" / ".." / ".." / "orvane");
    paths::removeTemporaryPath(temporary);
    paths::removeTemporaryPath("relative.pdf");
    paths::removeTemporaryPath(temporary / "missing.pdf");
    EXPECT_TRUE(fs::exists(outside));
    EXPECT_TRUE(fs::is_directory(temporary));
}

TEST_F(TemporaryFolderTest, LeftoversOfEarlierRunsAreRemovedButTheKeptPaths) {
    namespace fs = std::filesystem;
    touch(temporary / "3F2504E0-4F89-11D3-9A0C-0305E82C3301.pdf");
    touch(temporary / "preview-a1b2c3" / "1.png");
    touch(temporary / ".hidden");
    touch(temporary / "orvane" / "instance");
    touch(temporary / "orvane" / "other");

    paths::removeTemporaryLeftovers({temporary / "orvane" / "instance"});

    // The link went; what it led to stays.
    std::vector<fs::path> left;
    for (const auto& entry : fs::recursive_directory_iterator(temporary)) {
        left.push_back(fs::relative(entry.path(), temporary));
    }
    EXPECT_EQ(left, (std::vector<fs::path>{"orvane", "orvane/instance"}));
    EXPECT_TRUE(fs::exists(outside));

    paths::removeTemporaryLeftovers();
    EXPECT_TRUE(fs::is_empty(temporary));
    EXPECT_TRUE(fs::is_directory(temporary));
}

TEST(StandardPaths, InsideFolderJudgesResolvedPaths) {
    const struct {
        const char* folder;
        const char* path;
        bool inside;
    } cases[] = {
        {"/c/Watermarks", "/c/Watermarks/a.png", true},
        {"/c/Watermarks/", "/c/Watermarks/sub/b.png", true},
        {"/c/Watermarks", "/c/Watermarks", false},
        {"/c/Watermarks", "/c/Watermarks/../settings.json", false},
        {"/c/Watermarks", "/c/Watermarks/sub/../../x", false},
        {"/c/Watermarks", "/c/WatermarksOther/a.png", false},
        {"/c/Watermarks", "a.png", false},
        {"/c/tmp", "/c/tmp/a.pdf", true},
        {"/c/tmp/", "/c/tmp/job/1.png", true},
        {"/c/tmp", "/c/tmp", false},
        {"/c/tmp", "/c/tmp/.", false},
        {"/c/tmp", "/c/tmp/../settings.json", false},
        {"/c/tmp", "/c/tmp/job/../../x", false},
        {"/c/tmp", "/c/tmpOther/a.pdf", false},
        {"/c/tmp", "a.pdf", false},
        {"c/tmp", "c/tmp/a.pdf", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(paths::isInsideFolder(c.folder, c.path), c.inside) << c.folder << " " << c.path;
    }
}

}  // namespace
