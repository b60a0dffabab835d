/*
 * Checks that localized text falls back to the key itself and that format placeholders take
 * arguments in order or by position.
 */
#include <gtest/gtest.h>

#include "platform/Localization.h"

using orvane::platform::localized;
using orvane::platform::localizedFormat;

TEST(Localization, KnownKeyGivesEnglishUnknownKeyGivesItself) {
    EXPECT_EQ(localized("ApplicationThemeKind.Dark"), "Dark");
    EXPECT_EQ(localized("No.Such.Key"), "No.Such.Key");
}

TEST(Localization, FormatTakesArgumentsInOrderAndByPosition) {
    EXPECT_EQ(localizedFormat("%@ of %d", {"3", "7"}), "3 of 7");
    EXPECT_EQ(localizedFormat("%2$@ before %1$@", {"a", "b"}), "b before a");
    EXPECT_EQ(localizedFormat("100%% %ld", {"5"}), "100% 5");
    // "%%" gives a single percent sign, and "%d" or "%ld" take the text argument as is. A
    // placeholder with no argument left becomes empty text.
    EXPECT_EQ(localizedFormat("missing %@ %@", {"one"}), "missing one ");
}
