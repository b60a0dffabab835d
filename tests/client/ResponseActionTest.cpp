/*
 * Checks ResponseAction: decoding from JSON, the list of kind names, and writing back. Every field
 * is optional and null counts as absent. A kind must match one of the ten names exactly, case
 * included, and any field of the wrong type rejects the whole action. Writing keeps only present
 * fields, in the order type, dialog, data, and the dialog follows the same rule.
 */
#include <gtest/gtest.h>

#include "client/ResponseAction.h"

namespace orvane {
namespace {

TEST(ResponseAction, DecodeTable) {
    struct Case {
        const char* name;
        const char* text;
        std::optional<ResponseAction> expected;
    };
    // nullopt as the expected value means decoding fails, while a value with empty fields means it
    // succeeds with nothing set. ResponseDialog's fields are given in the order title, message,
    // okContent, cancelContent.
    const std::vector<Case> cases{
        {"empty object", "{}", ResponseAction{}},
        {"null type", R"({"type":null})", ResponseAction{}},
        {"every field",
         R"({"type":"gotoUrl","dialog":{"title":"T","okContent":"Go"},"data":"https://x"})",
         ResponseAction{ResponseActionKind::gotoUrl,
                        ResponseDialog{"T", std::nullopt, "Go", std::nullopt}, "https://x"}},
        {"empty dialog", R"({"dialog":{}})", ResponseAction{std::nullopt, ResponseDialog{}, {}}},
        {"kind differs in case", R"({"type":"GotoUrl"})", std::nullopt},
        {"unknown kind", R"({"type":"reboot"})", std::nullopt},
        {"data is an object", R"({"data":{"url":"x"}})", std::nullopt},
        {"dialog title is a number", R"({"dialog":{"title":1}})", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(json::decode<ResponseAction>(c.text), c.expected) << c.name;
    }
}

TEST(ResponseAction, AllTenKindsInOrder) {
    const std::vector<std::string> expected{"none",      "registerDevice", "update",
                                            "syncTime",  "gotoUrl",        "gotoEmbedUrl",
                                            "login",     "logout",         "resetSession",
                                            "refreshSession"};
    std::vector<std::string> raw;
    // allCases gives the kinds in declaration order and rawValue gives each one's JSON name, so
    // this test pins both the order and the spelling.
    for (const auto kind : allCases<ResponseActionKind>()) {
        raw.emplace_back(rawValue(kind));
    }
    EXPECT_EQ(raw, expected);
}

TEST(ResponseAction, WritesOnlyPresentFieldsInOrder) {
    const ResponseAction action{ResponseActionKind::logout, ResponseDialog{{}, "Bye", {}, "No"},
                                std::nullopt};
    // Only message and cancelContent are set in the dialog, so its other two keys are left out, as
    // is the absent data.
    EXPECT_EQ(action.toJson().dump(),
              R"({"type":"logout","dialog":{"message":"Bye","cancelContent":"No"}})");
}

}  // namespace
}  // namespace orvane
