#pragma once

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <vector>

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

// The real program run as a user who is not root, when the tests run as root: copied where that
// user may run it, and started as that user.
namespace orvane::test {

// Copies the program and those it starts beside it into the folder (made where missing), where
// any user may run them: the checkout may lie in a folder that only its owner may enter (root's
// home, a folder made by mktemp -d). The program is copied once under each name given, its own
// when none is. Answers the copies of the program, in the order of the names; where they could
// not be made, none, and the test fails.
inline QStringList copyPrograms(const QString& folder, QStringList names = {}) {
    const QString program = QFileInfo(QStringLiteral(ORVANE_EXECUTABLE)).fileName();
    if (names.isEmpty()) {
        names.push_back(program);
    }
    EXPECT_TRUE(QDir().mkpath(folder)) << folder.toStdString();
    EXPECT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
    QStringList copies;
    const auto copy = [&](const QString& built, const QString& name) {
        const QString to = folder + "/" + name;
        const bool copied =
            QFile::copy(built, to) && ::chmod(QFile::encodeName(to).constData(), 0755) == 0;
        EXPECT_TRUE(copied) << built.toStdString() << " to " << to.toStdString();
        return copied;
    };
    for (const QString built : {ORVANE_RENDER_EXECUTABLE, ORVANE_WEBENGINE_EXECUTABLE}) {
        if (!copy(built, QFileInfo(built).fileName())) {
            return {};
        }
    }
    for (const QString& name : names) {
        if (!copy(QStringLiteral(ORVANE_EXECUTABLE), name)) {
            return {};
        }
        copies.push_back(folder + "/" + name);
    }
    return copies;
}

// What a child process runs before it starts the program, to run it as the user with those
// supplementary groups, under the umask 002 that desktops give a user with a group of the user's
// own. A child that cannot become the user ends with status 125.
inline std::function<void()> becomeUser(uid_t uid, gid_t gid, std::vector<gid_t> groups = {}) {
    return [uid, gid, groups] {
        ::umask(002);
        if (::setgroups(groups.size(), groups.data()) != 0 || ::setgid(gid) != 0 ||
            ::setuid(uid) != 0) {
            ::_exit(125);
        }
    };
}

}  // namespace orvane::test
