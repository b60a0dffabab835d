/*
 * Checks that newUuidText gives upper-case canonical 8-4-4-4-12 hex text and that successive calls
 * give different values.
 */
#include <regex>
#include <string>

#include <gtest/gtest.h>

#include "platform/Uuid.h"

namespace orvane::platform {
namespace {

TEST(UuidTest, NewUuidTextIsFreshUpperCaseCanonicalText) {
    const std::regex canonical("[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}");
    const std::string first = newUuidText();
    const std::string second = newUuidText();

    EXPECT_TRUE(std::regex_match(first, canonical)) << first;
    EXPECT_TRUE(std::regex_match(second, canonical)) << second;
    // Equal texts would show the value is not made fresh on each call.
    EXPECT_NE(first, second);
}

}  // namespace
}  // namespace orvane::platform
