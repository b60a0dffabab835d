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
    record.horizontalCount = std::max<std::int64_t>(horizontalCount, 1);
    record.outerMarginValue = outerMarginValue;
    record.innerMarginValue = innerMarginValue;
    record.selectedWatermarkKind = selectedWatermarkKind.value_or(WatermarkSettingKind::pattern);
    record.includeHiddenSlides = includeHiddenSlides;
    record.isOpenFinderAfterDone = isOpenFinderAfterDone;
    return record;
}

std::optional<UiSettings> UiSettings::fromJson(const json::Json& value) {
    json::ObjectReader reader(value);
    UiSettings record;
    record.id = reader.required<std::string>("id");
    record.includeHeader = reader.required<bool>("includeHeader");
    record.includeFooter = reader.required<bool>("includeFooter");
    record.fillWithBlank = reader.required<bool>("fillWithBlank");
    record.imageWidth = reader.required<std::int64_t>("imageWidth");
    record.horizontalCount = reader.required<std::int64_t>("horizontalCount");
    record.outerMarginValue = reader.required<std::int64_t>("outerMarginValue");
    record.innerMarginValue = reader.required<std::int64_t>("innerMarginValue");
    record.selectedWatermarkKind = reader.required<WatermarkSettingKind>("selectedWatermarkKind");
    record.includeHiddenSlides = reader.required<bool>("includeHiddenSlides");
    record.isOpenFinderAfterDone = reader.required<bool>("isOpenFinderAfterDone");
    return reader.finish(std::move(record));
}

json::OrderedJson UiSettings::toJson() const {
    json::OrderedJson object = json::OrderedJson::object();
    object["id"] = id;
    object["includeHeader"] = includeHeader;
    object["includeFooter"] = includeFooter;
    object["fillWithBlank"] = fillWithBlank;
    object["imageWidth"] = imageWidth;
    object["horizontalCount"] = horizontalCount;
    object["outerMarginValue"] = outerMarginValue;
    object["innerMarginValue"] = innerMarginValue;
    object["selectedWatermarkKind"] = json::write(selectedWatermarkKind);
    object["includeHiddenSlides"] = includeHiddenSlides;
    object["isOpenFinderAfterDone"] = isOpenFinderAfterDone;
    return object;
}

ImagesWatermarkSettings ImagesWatermarkSettings::defaults() {
    ImagesWatermarkSettings record;
    record.id = platform::newUuidText();
    return record;
}

std::optional<ImagesWatermarkSettings> ImagesWatermarkSettings::fromJson(const json::Json& value) {
    json::ObjectReader reader(value);
    ImagesWatermarkSettings record;
    record.id = reader.required<std::string>("id");
    record.selectedImage = reader.optional<std::string>("selectedImage");
    record.opacity = reader.required<double>("opacity");
    record.rotation = reader.required<double>("rotation");
    record.margin = reader.required<double>("margin");
    record.size = reader.required<std::int64_t>("size");
    return reader.finish(std::move(record));
}

json::OrderedJson ImagesWatermarkSettings::toJson() const {
    json::OrderedJson object = json::OrderedJson::object();
    object["id"] = id;
    json::putOptional(object, "selectedImage", selectedImage);
    object["opacity"] = opacity;
    object["rotation"] = rotation;
    object["margin"] = margin;
    object["size"] = size;
    return object;
}

ImagesWatermarkSettingsWithPattern ImagesWatermarkSettingsWithPattern::defaults() {
    ImagesWatermarkSettingsWithPattern record;
    record.id = platform::newUuidText();
    record.watermarkText = platform::localized("JoinImages.DefaultWatermark");
    return record;
}

std::optional<ImagesWatermarkSettingsWithPattern> ImagesWatermarkSettingsWithPattern::fromJson(
    const json::Json& value) {
    json::ObjectReader reader(value);
    ImagesWatermarkSettingsWithPattern record;
    record.id = reader.required<std::string>("id");
    record.watermarkText = reader.required<std::string>("watermarkText");
    record.borderWidth = reader.required<std::int64_t>("borderWidth");
    record.selectFont = reader.required<std::string>("selectFont");
    record.fontSize = reader.required<std::int64_t>("fontSize");
    record.opacity = reader.required<double>("opacity");
    record.rotation = reader.required<double>("rotation");
    record.margin = reader.required<double>("margin");
    record.size = reader.required<std::int64_t>("size");
    return reader.finish(std::move(record));
}

json::OrderedJson ImagesWatermarkSettingsWithPattern::toJson() const {
    json::OrderedJson object = json::OrderedJson::object();
    object["id"] = id;
    object["watermarkText"] = watermarkText;
    object["borderWidth"] = borderWidth;
    object["selectFont"] = selectFont;
    object["fontSize"] = fontSize;
    object["opacity"] = opacity;
    object["rotation"] = rotation;
    object["margin"] = margin;
    object["size"] = size;
    return object;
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
    platform::settings().setData(key, QByteArray::fromStdString(text));
}

template <class Record>
std::optional<Record> readRecord(const std::string& key) {
    const auto data = platform::settings().data(key);
    if (!data) {
        return std::nullopt;
    }
    return json::decode<Record>(
        std::string_view(data->constData(), static_cast<std::size_t>(data->size())));
}

template void writeRecord(const std::string&, const UiSettings&);
template void writeRecord(const std::string&, const ImagesWatermarkSettings&);
template void writeRecord(const std::string&, const ImagesWatermarkSettingsWithPattern&);
template std::optional<UiSettings> readRecord(const std::string&);
template std::optional<ImagesWatermarkSettings> readRecord(const std::string&);
template std::optional<ImagesWatermarkSettingsWithPattern> readRecord(const std::string&);

}  // namespace orvane
