/*
 * Checks the host application kind. Its raw values parse only in their exact lower-case spelling,
 * and allCases lists none, powerPoint and keynote in that order. Each kind maps to a display key,
 * a localized name and the application name that scripts address. The current kind is process-wide
 * state that starts as powerPoint.
 */
#include <gtest/gtest.h>

#include "host/ApplicationKind.h"

namespace orvane {
namespace {

TEST(ApplicationKind, RawValuesAreExact) {
    EXPECT_EQ(fromRawValue<ApplicationKind>("none"), ApplicationKind::none);
    EXPECT_EQ(fromRawValue<ApplicationKind>("powerPoint"), ApplicationKind::powerPoint);
    EXPECT_EQ(fromRawValue<ApplicationKind>("keynote"), ApplicationKind::keynote);
    // No case folding or trimming is applied, and the empty string is not none.
    for (const char* text : {"PowerPoint", "Keynote", "powerpoint", "", " none"}) {
        EXPECT_FALSE(fromRawValue<ApplicationKind>(text)) << text;
    }
    const auto cases = allCases<ApplicationKind>();
    EXPECT_EQ(cases[0], ApplicationKind::none);
    EXPECT_EQ(cases[1], ApplicationKind::powerPoint);
    EXPECT_EQ(cases[2], ApplicationKind::keynote);
}

TEST(ApplicationKind, DisplayKeysAndNames) {
    EXPECT_EQ(displayNameKey(ApplicationKind::powerPoint), "ApplicationKind.PowerPoint");
    EXPECT_EQ(displayNameKey(ApplicationKind::keynote), "ApplicationKind.Keynote");
    EXPECT_EQ(displayNameKey(ApplicationKind::none), "ApplicationKind.None");
    EXPECT_EQ(localizedName(ApplicationKind::none), "None");
    EXPECT_EQ(hostApplicationName(ApplicationKind::powerPoint), "Microsoft PowerPoint");
    EXPECT_EQ(hostApplicationName(ApplicationKind::keynote), "Keynote");
}

TEST(ApplicationKind, CurrentHostStartsAsPowerPoint) {
    EXPECT_EQ(currentApplicationKind(), ApplicationKind::powerPoint);
    setCurrentApplicationKind(ApplicationKind::keynote);
    EXPECT_EQ(currentApplicationKind(), ApplicationKind::keynote);
    // Restores the starting kind so tests that run after this one see powerPoint.
    setCurrentApplicationKind(ApplicationKind::powerPoint);
}

}  // namespace
}  // namespace orvane
