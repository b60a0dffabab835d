#include <cstdlib>

#include <QApplication>
#include <gtest/gtest.h>

#include "support/PrivateHome.h"
#include "support/TestPlatform.h"

// One main for every test program: the user's folders move into a private temporary home, the Qt
// application runs on the offscreen platform unless told otherwise, and the process-wide seams
// start as fakes so that no test touches the real settings or runs a real script by accident.
int main(int argc, char* argv[]) {
    orvane::test::PrivateHome home;
    if (!home.isValid()) {
        return 2;
    }
    ::setenv("QT_QPA_PLATFORM", std::getenv("QT_QPA_PLATFORM") ? std::getenv("QT_QPA_PLATFORM")
                                                                : "offscreen",
             1);

    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);

    orvane::test::TestPlatform platform(1);
    return RUN_ALL_TESTS();
}
