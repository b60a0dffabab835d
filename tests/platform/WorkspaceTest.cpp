#include <cstdlib>
#include <string>

#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "platform/Workspace.h"
#include "support/ScopedEnvironment.h"

namespace orvane::platform {
namespace {

// An xdg-open of our own first on the PATH: it notes its argument and where its output goes,
// then complains as the real one does on a desktop without a browser.
TEST(DesktopWorkspace, HandsTheUrlToXdgOpenWithItsOutputThrownAway) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString record = folder.filePath("record");
    QFile script(folder.filePath("xdg-open"));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(QStringLiteral("#!/bin/sh\n"
                                "out=$(readlink /proc/$$/fd/1)\n"
                                "err=$(readlink /proc/$$/fd/2)\n"
                                "printf '%s\\n%s\\n%s\\n' \"$1\" \"$out\" \"$err\" > '%1.part'\n"
                                "mv '%1.part' '%1'\n"
                                "echo 'xdg-open: no method available' >&2\n"
                                "exit 3\n")
                     .arg(record)
                     .toUtf8());
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const std::string path = folder.path().toStdString() + ":" + std::getenv("PATH");
    test::ScopedEnvironment searchPath("PATH", path.c_str());

    DesktopWorkspace workspace;
    EXPECT_TRUE(workspace.openUrl("https://library.test/a%20b?x=1"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(record); }, 20000));
    QFile written(record);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll().toStdString(),
              "https://library.test/a%20b?x=1\n/dev/null\n/dev/null\n");
}

TEST(DesktopWorkspace, AnAddressThatIsNotOneOpensNothing) {
    DesktopWorkspace workspace;
    EXPECT_FALSE(workspace.openUrl("http://exa mple.test/"));
}

}  // namespace
}  // namespace orvane::platform
