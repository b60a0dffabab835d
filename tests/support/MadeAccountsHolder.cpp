// A test run that makes its accounts and holds them: it prints the user's and the group's names on
// a line, and ends (removing them) when its standard input does, unless it is killed first.
#include <unistd.h>

#include <cstdio>

#include <QCoreApplication>

#include "support/MadeAccounts.h"

int main(int argc, char* argv[]) {
    const QCoreApplication application(argc, argv);
    const orvane::test::MadeAccounts accounts;
    if (!accounts.made()) {
        return 1;
    }
    std::printf("%s %s\n", accounts.userName.c_str(), accounts.groupName.c_str());
    std::fflush(stdout);
    char ignored;
    while (::read(STDIN_FILENO, &ignored, 1) > 0) {
    }
    return 0;
}
