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
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(WatermarkFiles, CreateDirectoryMakesParentsAndAcceptsAnExistingFolder) {
    QTemporaryDir root;
    const QString folder = root.filePath("a/b/Watermarks");
    testing::internal::CaptureStdout();
    EXPECT_TRUE(files::createDirectory(folder));
    EXPECT_TRUE(files::createDirectory(folder));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(QDir(folder).exists());

    writeFile(root.filePath("file"), "x");
    testing::internal::CaptureStdout();
    EXPECT_FALSE(files::createDirectory(root.filePath("file")));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Failed to create directory.\n");
}

TEST(WatermarkFiles, ListFilesWalksSubfoldersAndHiddenEntries) {
    QTemporaryDir root;
    writeFile(root.filePath("a.png"), "a");
    writeFile(root.filePath(".hidden.png"), "h");
    QDir(root.path()).mkdir("sub");
    writeFile(root.filePath("sub/b.png"), "b");

    const auto listed = files::listFiles(root.path());
    ASSERT_TRUE(listed);
    EXPECT_EQ(listed->size(), 4);
    for (const char* entry : {"a.png", ".hidden.png", "sub", "sub/b.png"}) {
        EXPECT_TRUE(listed->contains(entry)) << entry;
    }
    EXPECT_LT(listed->indexOf("sub"), listed->indexOf("sub/b.png"));

    QTemporaryDir empty;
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
    EXPECT_FALSE(files::copyFile(root.filePath("source"), root.filePath("taken")));
    EXPECT_FALSE(files::copyFile(root.filePath("missing"), root.filePath("other")));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Failed to copy file.\nFailed to copy file.\n");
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
    files::removeFile(root.filePath("sub"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_FALSE(QFile::exists(root.filePath("a.png")));
    EXPECT_FALSE(QFile::exists(root.filePath("sub")));

    testing::internal::CaptureStdout();
    files::removeFile(root.filePath("a.png"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Failed to remove file.\n");
}

}  // namespace
}  // namespace orvane
