/*
 * Tests the image-joining tool's stored settings records: the watermark kind's raw values and
 * localisation keys, and the JSON each record writes, compact and with keys in field order. It
 * also covers strict decoding, which refuses wrong kinds, fractional sizes and missing keys but
 * ignores extra keys. Last come storage through the platform settings as data, where entries that
 * cannot be read come back as nothing but are left in place. Generated ids are first checked
 * against the UUID form, then replaced with "ID" so the expected JSON text is fixed.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QRegularExpression>

#include "imagetools/JoinSettingsRecords.h"
#include "platform/Localization.h"
#include "support/TestPlatform.h"

namespace orvane {
namespace {

// Accepts only uppercase hex digits grouped 8-4-4-4-12, so a lowercase UUID does not match.
bool isUuid(const std::string& text) {
    // Static, so the pattern is built once and shared by every call.
    static const QRegularExpression form(
        "^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$");
    return form.match(QString::fromStdString(text)).hasMatch();
}

TEST(WatermarkSettingKind, RawValuesAndLocalisationKeys) {
    EXPECT_EQ(rawValue(WatermarkSettingKind::pattern), "pattern");
    EXPECT_EQ(localizationKey(WatermarkSettingKind::none), "WatermarkSettingKind.None");
    EXPECT_EQ(localizationKey(WatermarkSettingKind::pattern), "WatermarkSettingKind.Pattern");
    EXPECT_EQ(localizationKey(WatermarkSettingKind::image), "WatermarkSettingKind.Image");
    // Raw values are case-sensitive: "Image" with a capital letter is refused, as the decoding
    // cases below also show.
    EXPECT_EQ(fromRawValue<WatermarkSettingKind>("Image"), std::nullopt);
    // The localised names are also the records' keys, so the picture and text kinds differ.
    EXPECT_NE(platform::localized("WatermarkSettingKind.Pattern"),
              platform::localized("WatermarkSettingKind.Image"));
}

TEST(JoinSettingsRecords, UiSettingsWritesCompactJsonInFieldOrder) {
    // The arguments map in field order, so the expected JSON shows that the 0 passed as
    // horizontalCount is written as 1 and the std::nullopt kind is written as "pattern".
    UiSettings record =
        UiSettings::make(true, false, true, 1200, 0, 3, 4, std::nullopt, false, true);
    EXPECT_TRUE(isUuid(record.id));
    // The generated id differs on each run, so it is replaced before the text is compared.
    record.id = "ID";
    EXPECT_EQ(record.toJson().dump(),
              R"({"id":"ID","includeHeader":true,"includeFooter":false,"fillWithBlank":true,)"
              R"("imageWidth":1200,"horizontalCount":1,"outerMarginValue":3,"innerMarginValue":4,)"
              R"("selectedWatermarkKind":"pattern","includeHiddenSlides":false,)"
              R"("isOpenFinderAfterDone":true})");
    // Round trip: decoding the written text gives a record equal to the one written.
    EXPECT_EQ(json::decode<UiSettings>(record.toJson().dump()), record);
}

TEST(JoinSettingsRecords, PictureRecordLeavesOutAnUnselectedPicture) {
    ImagesWatermarkSettings record = ImagesWatermarkSettings::defaults();
    EXPECT_TRUE(isUuid(record.id));
    record.id = "ID";
    EXPECT_EQ(record.toJson().dump(),
              R"({"id":"ID","opacity":50.0,"rotation":0.0,"margin":0.0,"size":100})");
    record.selectedImage = "/w/a.png";
    record.margin = -12.5;
    EXPECT_EQ(record.toJson().dump(),
              R"({"id":"ID","selectedImage":"/w/a.png","opacity":50.0,"rotation":0.0,)"
              R"("margin":-12.5,"size":100})");
    // An explicit null picture decodes as no picture, and integers are accepted for double fields,
    // so opacity 1 reads back as 1.0.
    const auto nullPicture = json::decode<ImagesWatermarkSettings>(
        R"({"id":"x","selectedImage":null,"opacity":1,"rotation":2,"margin":3,"size":4})");
    ASSERT_TRUE(nullPicture);
    EXPECT_EQ(nullPicture->selectedImage, std::nullopt);
    EXPECT_EQ(nullPicture->opacity, 1.0);
}

TEST(JoinSettingsRecords, TextRecordDefaultsAndJson) {
    ImagesWatermarkSettingsWithPattern record = ImagesWatermarkSettingsWithPattern::defaults();
    EXPECT_EQ(record.watermarkText, platform::localized("JoinImages.DefaultWatermark"));
    record.id = "ID";
    // The quotes inside the text must come out escaped in the dump.
    record.watermarkText = "Draft \"1\"";
    EXPECT_EQ(record.toJson().dump(),
              R"({"id":"ID","watermarkText":"Draft \"1\"","borderWidth":1,"selectFont":"",)"
              R"("fontSize":14,"opacity":50.0,"rotation":0.0,"margin":0.0,"size":1000})");
}

TEST(JoinSettingsRecords, StrictDecoding) {
    const std::string ui =
        R"({"id":"x","includeHeader":true,"includeFooter":true,"fillWithBlank":false,)"
        R"("imageWidth":800,"horizontalCount":2,"outerMarginValue":1,"innerMarginValue":2,)"
        R"("selectedWatermarkKind":"KIND","includeHiddenSlides":true,"isOpenFinderAfterDone":false)";
    // Swaps the KIND placeholder for the given kind and closes the object after any extra keys,
    // which is why `ui` has no closing brace of its own.
    const auto withKind = [&](const std::string& kind, const std::string& extra = "") {
        std::string text = ui;
        text.replace(text.find("KIND"), 4, kind);
        return text + extra + "}";
    };
    struct Case {
        const char* name;
        std::string text;
        bool decodes;
    };
    const std::vector<Case> cases{
        {"all keys", withKind("image"), true},
        {"extra keys ignored", withKind("none", R"(,"later":[1,2])"), true},
        {"capitalised kind", withKind("Image"), false},
        {"unknown kind", withKind("text"), false},
        {"not json", "{", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(json::decode<UiSettings>(c.text).has_value(), c.decodes);
    }
    const auto decoded = json::decode<UiSettings>(withKind("image"));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->selectedWatermarkKind, WatermarkSettingKind::image);
    EXPECT_EQ(decoded->imageWidth, 800);

    // Refused because selectFont is missing, although every other key is there.
    EXPECT_FALSE(json::decode<ImagesWatermarkSettingsWithPattern>(
        R"({"id":"x","watermarkText":"t","borderWidth":1,"fontSize":14,"opacity":50,)"
        R"("rotation":0,"margin":0,"size":1000})"));
    // A fractional size is refused: size must be an integer.
    EXPECT_FALSE(json::decode<ImagesWatermarkSettings>(
        R"({"id":"x","opacity":50,"rotation":0,"margin":0,"size":10.5})"));
    // A record without its id is refused.
    EXPECT_FALSE(json::decode<ImagesWatermarkSettings>(
        R"({"opacity":50,"rotation":0,"margin":0,"size":10})"));
}

TEST(JoinSettingsRecords, StoredAsDataAndReadBackOrNothing) {
    test::TestPlatform platform;
    // Nothing has been written under the key yet, so reading gives nothing.
    EXPECT_EQ(readRecord<ImagesWatermarkSettings>("Picture"), std::nullopt);

    ImagesWatermarkSettings record = ImagesWatermarkSettings::defaults();
    record.selectedImage = "/w/b.png";
    writeRecord("Picture", record);
    // writeRecord stores the record as data, not as a string.
    ASSERT_TRUE(platform.settings.data("Picture"));
    EXPECT_EQ(readRecord<ImagesWatermarkSettings>("Picture"), record);

    // Text where data belongs, and data that does not decode, read as nothing and stay stored.
    platform.settings.setString("Picture", record.toJson().dump());
    // The same JSON stored as a string is not read, because only data is accepted.
    EXPECT_EQ(readRecord<ImagesWatermarkSettings>("Picture"), std::nullopt);
    platform.settings.setData("Picture", QByteArray(R"({"id":"x"})"));
    EXPECT_EQ(readRecord<ImagesWatermarkSettings>("Picture"), std::nullopt);
    // A failed read leaves the stored value untouched.
    EXPECT_EQ(platform.settings.data("Picture"), QByteArray(R"({"id":"x"})"));
}

}  // namespace
}  // namespace orvane
