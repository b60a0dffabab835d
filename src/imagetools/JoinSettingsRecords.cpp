/*
 * Builds the join tool's records and stores them as JSON data in the platform settings.
 * writeRecord and readRecord are templates defined only here. The explicit instantiations at the
 * end are therefore the only record types that other files can link against.
 */
#include "imagetools/JoinSettingsRecords.h"

#include "platform/Localization.h"
#include "platform/Services.h"
#include "platform/Uuid.h"

namespace orvane {

UiSettings UiSettings::make(bool includeHeader, bool includeFooter, bool fillWithBlank,
                            std::int64_t imageWidth, std::int64_t horizontalCount,
                            std::int64_t outerMarginValue, std::int64_t innerMarginValue,
                            std::optional<WatermarkSettingKind> selectedWatermarkKind,
                            bool includeHiddenSlides, bool isOpenFinderAfterDone) {
    UiSettings record;
    record.id = platform::newUuidText();
    record.includeHeader = includeHeader;
    record.includeFooter = includeFooter;
    record.fillWithBlank = fillWithBlank;
    record.imageWidth = imageWidth;
    // A column count of 0 or below becomes 1; for example, 0 gives 1, while 3 stays 3.
    record.horizontalCount = std::max<std::int64_t>(horizontalCount, 1);
    record.outerMarginValue = outerMarginValue;
    record.innerMarginValue = innerMarginValue;
    // With no kind given, the pattern (text) watermark is selected.
    record.selectedWatermarkKind = selectedWatermarkKind.value_or(WatermarkSettingKind::pattern);
    record.includeHiddenSlides = includeHiddenSlides;
    record.isOpenFinderAfterDone = isOpenFinderAfterDone;
    return record;
}

ImagesWatermarkSettings ImagesWatermarkSettings::defaults() {
    ImagesWatermarkSettings record;
    // Every other field keeps its in-class default, so only the id differs between calls.
    record.id = platform::newUuidText();
    return record;
}

ImagesWatermarkSettingsWithPattern ImagesWatermarkSettingsWithPattern::defaults() {
    ImagesWatermarkSettingsWithPattern record;
    record.id = platform::newUuidText();
    record.watermarkText = platform::localized("JoinImages.DefaultWatermark");
    return record;
}

template <class Record>
void writeRecord(const std::string& key, const Record& record) {
    std::string text;
    try {
        text = record.toJson().dump();
    } catch (const json::OrderedJson::exception&) {
        // Text that is not UTF-8 cannot be encoded; the earlier record stays.
        return;
    }
    // This is reached only after encoding succeeded, so a failed encode never blanks the stored
    // value.
    platform::settings().setData(key, QByteArray::fromStdString(text));
}

template <class Record>
std::optional<Record> readRecord(const std::string& key) {
    const auto data = platform::settings().data(key);
    // Nothing stored, or a value that is not data, yields an empty result without touching the
    // settings.
    if (!data) {
        return std::nullopt;
    }
    // The view borrows the fetched bytes only for the duration of the decode; a decode failure
    // also yields an empty result.
    return json::decode<Record>(
        std::string_view(data->constData(), static_cast<std::size_t>(data->size())));
}

// Because the template bodies exist only in this file, these six instantiations are what other
// files call.
template void writeRecord(const std::string&, const UiSettings&);
template void writeRecord(const std::string&, const ImagesWatermarkSettings&);
template void writeRecord(const std::string&, const ImagesWatermarkSettingsWithPattern&);
template std::optional<UiSettings> readRecord(const std::string&);
template std::optional<ImagesWatermarkSettings> readRecord(const std::string&);
template std::optional<ImagesWatermarkSettingsWithPattern> readRecord(const std::string&);

}  // namespace orvane
