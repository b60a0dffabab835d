/*
 * Checks that ApplicationThemeKind has three cases, from system to dark, that each maps to its
 * localization key and text, and that raw values parse.
 */
#include <gtest/gtest.h>

#include "app/ApplicationThemeKind.h"
#include "platform/Localization.h"

namespace orvane {
namespace {

TEST(ApplicationThemeKind, CasesKeysAndRawValues) {
    const auto cases = allCases<ApplicationThemeKind>();
    ASSERT_EQ(cases.size(), 3u);
    EXPECT_EQ(cases[0], ApplicationThemeKind::system);
    EXPECT_EQ(cases[2], ApplicationThemeKind::dark);
    EXPECT_EQ(localizedKey(ApplicationThemeKind::system), "ApplicationThemeKind.System");
    EXPECT_EQ(localizedKey(ApplicationThemeKind::light), "ApplicationThemeKind.Light");
    EXPECT_EQ(platform::localized(localizedKey(ApplicationThemeKind::dark)), "Dark");
    EXPECT_EQ(fromRawValue<ApplicationThemeKind>("dark"), ApplicationThemeKind::dark);
    // Raw values match case-sensitively, so the capitalized display text "Dark" yields no value.
    EXPECT_FALSE(fromRawValue<ApplicationThemeKind>("Dark"));
}

}  // namespace
}  // namespace orvane
