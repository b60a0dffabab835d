#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "imagetools/WatermarkSettingKind.h"
#include "platform/Json.h"

// The join tool's stored settings: three JSON records kept as UTF-8 data values in the user
// defaults, and the keys of those records and of the three colour descriptions. Records are plain
// values; any thread may build, encode or decode them.
namespace orvane {

inline constexpr const char* kBackgroundColorKey = "JoinImagesUiSettings.background";
inline constexpr const char* kFontColorKey = "JoinImagesWatermarkSettingsWithPattern.fontColor";
inline constexpr const char* kBorderColorKey = "JoinImagesWatermarkSettingsWithPattern.borderColor";

// The join tool's layout and options.
struct UiSettings {
    std::string id;
    bool includeHeader = true;
    bool includeFooter = true;
    bool fillWithBlank = true;
    std::int64_t imageWidth = 0;
    std::int64_t horizontalCount = 1;
    std::int64_t outerMarginValue = 0;
    std::int64_t innerMarginValue = 0;
    WatermarkSettingKind selectedWatermarkKind = WatermarkSettingKind::pattern;
    bool includeHiddenSlides = false;
    bool isOpenFinderAfterDone = false;

    // A record for writing: a fresh id, a column count below 1 raised to 1, no kind as pattern.
    static UiSettings make(bool includeHeader, bool includeFooter, bool fillWithBlank,
                           std::int64_t imageWidth, std::int64_t horizontalCount,
                           std::int64_t outerMarginValue, std::int64_t innerMarginValue,
                           std::optional<WatermarkSettingKind> selectedWatermarkKind,
                           bool includeHiddenSlides, bool isOpenFinderAfterDone);

    static constexpr auto jsonFields() {
        return std::tuple{json::field("id", &UiSettings::id),
                          json::field("includeHeader", &UiSettings::includeHeader),
                          json::field("includeFooter", &UiSettings::includeFooter),
                          json::field("fillWithBlank", &UiSettings::fillWithBlank),
                          json::field("imageWidth", &UiSettings::imageWidth),
                          json::field("horizontalCount", &UiSettings::horizontalCount),
                          json::field("outerMarginValue", &UiSettings::outerMarginValue),
                          json::field("innerMarginValue", &UiSettings::innerMarginValue),
                          json::field("selectedWatermarkKind", &UiSettings::selectedWatermarkKind),
                          json::field("includeHiddenSlides", &UiSettings::includeHiddenSlides),
                          json::field("isOpenFinderAfterDone", &UiSettings::isOpenFinderAfterDone)};
    }
    ORVANE_JSON_RECORD(UiSettings)
    bool operator==(const UiSettings&) const = default;
};

// The picture watermark.
struct ImagesWatermarkSettings {
    std::string id;
    std::optional<std::string> selectedImage;
    double opacity = 50;
    double rotation = 0;
    double margin = 0;
    std::int64_t size = 100;

    // What applies when nothing usable is stored (fresh id).
    static ImagesWatermarkSettings defaults();

    static constexpr auto jsonFields() {
        return std::tuple{json::field("id", &ImagesWatermarkSettings::id),
                          json::field("selectedImage", &ImagesWatermarkSettings::selectedImage),
                          json::field("opacity", &ImagesWatermarkSettings::opacity),
                          json::field("rotation", &ImagesWatermarkSettings::rotation),
                          json::field("margin", &ImagesWatermarkSettings::margin),
                          json::field("size", &ImagesWatermarkSettings::size)};
    }
    ORVANE_JSON_RECORD(ImagesWatermarkSettings)
    bool operator==(const ImagesWatermarkSettings&) const = default;
};

// The text watermark.
struct ImagesWatermarkSettingsWithPattern {
    std::string id;
    std::string watermarkText;
    std::int64_t borderWidth = 1;
    std::string selectFont;
    std::int64_t fontSize = 14;
    double opacity = 50;
    double rotation = 0;
    double margin = 0;
    std::int64_t size = 1000;

    // What applies when nothing usable is stored: the localised default text (fresh id).
    static ImagesWatermarkSettingsWithPattern defaults();

    static constexpr auto jsonFields() {
        return std::tuple{
            json::field("id", &ImagesWatermarkSettingsWithPattern::id),
            json::field("watermarkText", &ImagesWatermarkSettingsWithPattern::watermarkText),
            json::field("borderWidth", &ImagesWatermarkSettingsWithPattern::borderWidth),
            json::field("selectFont", &ImagesWatermarkSettingsWithPattern::selectFont),
            json::field("fontSize", &ImagesWatermarkSettingsWithPattern::fontSize),
            json::field("opacity", &ImagesWatermarkSettingsWithPattern::opacity),
            json::field("rotation", &ImagesWatermarkSettingsWithPattern::rotation),
            json::field("margin", &ImagesWatermarkSettingsWithPattern::margin),
            json::field("size", &ImagesWatermarkSettingsWithPattern::size)};
    }
    ORVANE_JSON_RECORD(ImagesWatermarkSettingsWithPattern)
    bool operator==(const ImagesWatermarkSettingsWithPattern&) const = default;
};

// Stores the record's compact JSON as data under the key, replacing what was there.
template <class Record>
void writeRecord(const std::string& key, const Record& record);

// The record stored under the key; none when nothing is stored, the value is not data, or the
// data does not decode. Nothing is logged and the stored value is left as it is.
template <class Record>
std::optional<Record> readRecord(const std::string& key);

}  // namespace orvane
