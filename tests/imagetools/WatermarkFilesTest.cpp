/*
 * Tests the watermarkfiles helpers that make folders, list, copy and remove files. Each test works
 * in its own QTemporaryDir, lays out files with writeFile or raw POSIX calls, and captures stdout
 * to check the single failure line a helper prints. It then checks the disk. The refusal test
 * snapshots the tree with contentsOf before and after each case, to show that a refused
 * createDirectory made nothing. Cases that need chown run only when the effective user is root.
 */
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "imagetools/WatermarkFiles.h"

namespace orvane {
namespace {

namespace files = watermarkfiles;

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // In this void helper a failed ASSERT_TRUE returns only from writeFile, not from the calling
    // test.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    // A file that cannot be opened reads as an empty array, so a comparison with expected bytes
    // fails instead of throwing.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(WatermarkFiles, CreateDirectoryMakesParentsAndAcceptsAnExistingFolder) {
    QTemporaryDir root;
    const QString folder = root.filePath("a/b/Watermarks");
    // Stdout is captured around both calls: making an existing folder a second time must succeed
    // and print nothing.
    testing::internal::CaptureStdout();
    EXPECT_TRUE(files::createDirectory(folder));
    EXPECT_TRUE(files::createDirectory(folder));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(QDir(folder).exists());

    writeFile(root.filePath("file"), "x");
    testing::internal::CaptureStdout();
    // A regular file already sits at this path, so no folder can be made there and exactly one
    // line is printed.
    EXPECT_FALSE(files::createDirectory(root.filePath("file")));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Failed to create directory.\n");
}

mode_t modeOf(const QString& path) {
    struct stat info {};
    // lstat reports a link's own mode rather than its target's. 07777 keeps permission, setuid,
    // setgid and sticky bits and drops the type bits. A missing path gives 0, which fails the
    // comparison.
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// Under the umask 002 a desktop gives users with a group of their own, the folder and the parents
// it makes are still the user's alone.
TEST(WatermarkFiles, CreateDirectoryMakesPrivateFoldersWhateverTheUmask) {
    QTemporaryDir root;
    // Under umask 002 a plain mkdir 0777 would give 0775. The umask is restored right after the
    // call, before any expectation, so it cannot leak into later tests.
    const mode_t previous = ::umask(002);
    testing::internal::CaptureStdout();
    const bool made = files::createDirectory(root.filePath("orvane/Watermarks"));
    ::umask(previous);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(made);
    EXPECT_EQ(modeOf(root.filePath("orvane")), 0700u);
    EXPECT_EQ(modeOf(root.filePath("orvane/Watermarks")), 0700u);
}

// The group as the refusal names it: "group NAME (id ID)", or "group id ID" where no group has it.
std::string groupWords(gid_t id) {
    // getgrgid returns null when no group has the id; the shorter wording is used then.
    const ::group* entry = ::getgrgid(id);
    return entry ? "group " + std::string(entry->gr_name) + " (id " + std::to_string(id) + ")"
                 : "group id " + std::to_string(id);
}

// Every path below the folder, with what it is, not through links.
std::map<std::string, std::filesystem::file_type> contentsOf(const QString& folder) {
    namespace fs = std::filesystem;
    std::map<std::string, fs::file_type> found;
    const fs::path base = QFile::encodeName(folder).toStdString();
    std::error_code error;
    // The error_code overloads end the walk on the first error instead of throwing. symlink_status
    // records a link as a link, so the link case does not show the victim's contents under orvane.
    for (fs::recursive_directory_iterator entry(base, error);
         !error && entry != fs::recursive_directory_iterator(); entry.increment(error)) {
        // Keys are relative to the root, so the before and after maps compare directly.
        found.emplace(entry->path().lexically_relative(base).string(),
                      entry->symlink_status(error).type());
    }
    return found;
}

// Where the one rule refuses the folder or the folder it lies in, nothing is made there or
// through it: the line is printed, and the refusal names the folder that stood in the way and
// why.
TEST(WatermarkFiles, CreateDirectoryMakesNothingWhereTheRuleRefuses) {
    // refused is the path, relative to the root, expected in refusal.folder. reason is a fragment
    // looked up inside refusal.reason. needsRoot marks cases that call chown.
    struct Case {
        const char* name;
        // Lays out the settings folder "orvane" in the root, and a victim folder beside it.
        std::function<void(const QString& root)> arrange;
        const char* refused;
        std::string reason;
        bool needsRoot = false;
    };
    // 65534 serves as both the foreign user id and the foreign group id.
    const uid_t nobody = 65534;
    // mkdir's mode is cut by the umask, so chmod follows to set the exact mode, such as 0777.
    const auto mkdir = [](const QString& path, mode_t mode) {
        ASSERT_EQ(::mkdir(QFile::encodeName(path).constData(), mode), 0) << path.toStdString();
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
    };
    const std::vector<Case> cases{
        {"the folder is a link to another folder of the user's",
         [&](const QString& root) {
             mkdir(root + "/orvane", 0700);
             // QFile::link(target, name) makes orvane/Watermarks a link that points at victim.
             ASSERT_TRUE(QFile::link(root + "/victim", root + "/orvane/Watermarks"));
         },
         "orvane/Watermarks",
         "it is a link, and the program's own folders are never reached through one; move it "
         "aside"},
        {"the folder is another user's",
         [&](const QString& root) {
             mkdir(root + "/orvane", 0700);
             mkdir(root + "/orvane/Watermarks", 0700);
             // Giving a folder to another user takes privilege, hence needsRoot.
             ASSERT_EQ(::chown(QFile::encodeName(root + "/orvane/Watermarks").constData(), nobody,
                               nobody),
                       0);
         },
         "orvane/Watermarks", "it belongs to another user (user id 65534)", true},
        {"everyone may change the folder",
         [&](const QString& root) {
             mkdir(root + "/orvane", 0700);
             mkdir(root + "/orvane/Watermarks", 0777);
         },
         "orvane/Watermarks", "others may add, rename or remove what it holds (mode 0777); chmod "},
        {"another group may change the folder",
         [&](const QString& root) {
             mkdir(root + "/orvane", 0700);
             mkdir(root + "/orvane/Watermarks", 0770);
             // uid_t(-1) leaves the owner as it is and changes only the group.
             ASSERT_EQ(::chown(QFile::encodeName(root + "/orvane/Watermarks").constData(),
                               uid_t(-1), nobody),
                       0);
         },
         "orvane/Watermarks",
         "its " + groupWords(nobody) + ", which is not this user's own alone, may add", true},
        {"everyone may change the settings folder",
         [&](const QString& root) { mkdir(root + "/orvane", 0777); }, "orvane",
         "others may add, rename or remove what it holds (mode 0777); chmod "},
        {"another group may change the settings folder",
         [&](const QString& root) {
             mkdir(root + "/orvane", 0775);
             ASSERT_EQ(::chown(QFile::encodeName(root + "/orvane").constData(), uid_t(-1), nobody),
                       0);
         },
         "orvane", "its " + groupWords(nobody) + ", which is not this user's own alone, may add",
         true},
        {"the settings folder is another user's",
         [&](const QString& root) {
             mkdir(root + "/orvane", 0755);
             ASSERT_EQ(::chown(QFile::encodeName(root + "/orvane").constData(), nobody, nobody), 0);
         },
         "orvane", "it belongs to another user (user id 65534)", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without root, only the link and mode cases run.
        if (c.needsRoot && ::geteuid() != 0) {
            continue;
        }
        QTemporaryDir root;
        // victim exists in every case, so the link has a target and anything made inside it would
        // show in the snapshot.
        QDir(root.path()).mkdir("victim");
        c.arrange(root.path());
        // The snapshot is taken after arrange, so only changes made by createDirectory can differ.
        const auto before = contentsOf(root.path());
        platform::FolderRefusal refusal;
        testing::internal::CaptureStdout();
        // The refusal is filled through the pointer with the folder that stood in the way and the
        // reason.
        EXPECT_FALSE(files::createDirectory(root.filePath("orvane/Watermarks"), &refusal));
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "Failed to create directory.\n");
        EXPECT_EQ(contentsOf(root.path()), before);
        EXPECT_EQ(refusal.folder.string(), root.filePath(c.refused).toStdString());
        // A substring match lets the reason go on past the fragment, for example after "chmod ".
        EXPECT_NE(refusal.reason.find(c.reason), std::string::npos) << refusal.reason;
    }
}

TEST(WatermarkFiles, ListFilesWalksSubfoldersAndHiddenEntries) {
    QTemporaryDir root;
    writeFile(root.filePath("a.png"), "a");
    writeFile(root.filePath(".hidden.png"), "h");
    QDir(root.path()).mkdir("sub");
    writeFile(root.filePath("sub/b.png"), "b");

    const auto listed = files::listFiles(root.path());
    ASSERT_TRUE(listed);
    // Four entries: the hidden file counts, and the subfolder is listed as an entry of its own as
    // well as through its file.
    EXPECT_EQ(listed->size(), 4);
    for (const char* entry : {"a.png", ".hidden.png", "sub", "sub/b.png"}) {
        EXPECT_TRUE(listed->contains(entry)) << entry;
    }
    // A folder comes before what it holds.
    EXPECT_LT(listed->indexOf("sub"), listed->indexOf("sub/b.png"));

    QTemporaryDir empty;
    // An empty folder gives an empty list; only a missing folder gives nullopt.
    EXPECT_EQ(files::listFiles(empty.path()), QStringList());
    EXPECT_EQ(files::listFiles(root.filePath("missing")), std::nullopt);
}

TEST(WatermarkFiles, CopyNeverReplacesAnExistingFile) {
    QTemporaryDir root;
    writeFile(root.filePath("source"), "new");
    writeFile(root.filePath("taken"), "old");
    testing::internal::CaptureStdout();
    EXPECT_TRUE(files::copyFile(root.filePath("source"), root.filePath("copy")));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(readFile(root.filePath("copy")), "new");

    testing::internal::CaptureStdout();
    // Both an existing destination and a missing source fail, and each failure prints its own
    // line.
    EXPECT_FALSE(files::copyFile(root.filePath("source"), root.filePath("taken")));
    EXPECT_FALSE(files::copyFile(root.filePath("missing"), root.filePath("other")));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Failed to copy file.\nFailed to copy file.\n");
    // The refused copy left the existing file's contents untouched.
    EXPECT_EQ(readFile(root.filePath("taken")), "old");
    EXPECT_EQ(readFile(root.filePath("source")), "new");
}

TEST(WatermarkFiles, RemoveDeletesFilesAndFoldersAndReportsMissingOnes) {
    QTemporaryDir root;
    writeFile(root.filePath("a.png"), "a");
    QDir(root.path()).mkpath("sub/deeper");
    writeFile(root.filePath("sub/deeper/b.png"), "b");
    testing::internal::CaptureStdout();
    files::removeFile(root.filePath("a.png"));
    // Removing sub takes the nested deeper folder and its file with it.
    files::removeFile(root.filePath("sub"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_FALSE(QFile::exists(root.filePath("a.png")));
    EXPECT_FALSE(QFile::exists(root.filePath("sub")));

    testing::internal::CaptureStdout();
    // Removing a path that is already gone prints the failure line.
    files::removeFile(root.filePath("a.png"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Failed to remove file.\n");
}

}  // namespace
}  // namespace orvane
