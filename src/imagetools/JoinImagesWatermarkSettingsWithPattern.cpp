/*
 * Holds the text watermark's live values for the join tool and moves them to and from a stored
 * record. load reads the record under settingKey, or the defaults, and apply pushes each value
 * through the setters. save writes both colours under their own keys, then the record built by
 * currentRecordWithPattern. The colours are never in the record, so apply reads them back through
 * loadColor. watermarkPicture passes the current text, font, colours and border to
 * WatermarkPicture::ofText.
 */
#include "imagetools/JoinImagesWatermarkSettingsWithPattern.h"

#include <algorithm>
#include <limits>

#include <QFontDatabase>

#include "imagetools/ColorDescription.h"
#include "imagetools/JoinImagesSettings.h"
#include "platform/Localization.h"
#include "platform/Uuid.h"

namespace orvane {

namespace {

// Narrows a stored 64-bit value by clamping rather than truncating: 5000000000 becomes 2147483647,
// so an edited record cannot wrap into a negative size.
int toInt(std::int64_t value) {
    return static_cast<int>(std::clamp<std::int64_t>(value, std::numeric_limits<int>::min(),
                                                     std::numeric_limits<int>::max()));
}

}  // namespace

JoinImagesWatermarkSettingsWithPattern::JoinImagesWatermarkSettingsWithPattern(
    WatermarkSettingKind kind, QObject* parent)
    : JoinImagesWatermarkSettingsWithImage(kind, parent),
      m_watermarkText(QString::fromStdString(platform::localized("JoinImages.DefaultWatermark"))) {}

QString JoinImagesWatermarkSettingsWithPattern::fontColorKey() const {
    return QString::fromLatin1(kFontColorKey);
}

QString JoinImagesWatermarkSettingsWithPattern::borderColorKey() const {
    return QString::fromLatin1(kBorderColorKey);
}

// These setters emit also an unchanged value: every write recomposes the preview.

void JoinImagesWatermarkSettingsWithPattern::setWatermarkText(const QString& value) {
    m_watermarkText = value;
    emit watermarkTextChanged(value);
}

void JoinImagesWatermarkSettingsWithPattern::setFontColor(const QColor& value) {
    m_fontColor = value;
    emit fontColorChanged(value);
}

void JoinImagesWatermarkSettingsWithPattern::setBorderColor(const QColor& value) {
    m_borderColor = value;
    emit borderColorChanged(value);
}

void JoinImagesWatermarkSettingsWithPattern::setFonts(const QStringList& value) {
    // Unlike the other setters, this one compares first, so listing the same families again emits
    // nothing.
    if (m_fonts == value) {
        return;
    }
    m_fonts = value;
    emit fontsChanged(value);
}

void JoinImagesWatermarkSettingsWithPattern::setSelectFontIndex(int value) {
    // The index is reported only when it changes, but the font is selected from it on every call,
    // so picking the entry already chosen still reports selectFont.
    if (m_selectFontIndex != value) {
        m_selectFontIndex = value;
        emit selectFontIndexChanged(value);
    }
    // An index of -1 or one past the end leaves selectFont as it is; with an empty list, no index
    // selects anything.
    if (value >= 0 && value < m_fonts.size()) {
        setSelectFont(m_fonts.at(value));
    }
}

void JoinImagesWatermarkSettingsWithPattern::setSelectFont(const QString& value) {
    m_selectFont = value;
    emit selectFontChanged(value);
}

void JoinImagesWatermarkSettingsWithPattern::setFontSize(int value) {
    m_fontSize = value;
    emit fontSizeChanged(value);
}

void JoinImagesWatermarkSettingsWithPattern::setBorderWidth(int value) {
    m_borderWidth = value;
    emit borderWidthChanged(value);
}

void JoinImagesWatermarkSettingsWithPattern::apply(
    const ImagesWatermarkSettingsWithPattern& record) {
    // The colours come from their own stored descriptions because the record has no colour fields.
    setFontColor(loadColor(kFontColorKey));
    setBorderColor(loadColor(kBorderColorKey));
    setWatermarkText(QString::fromStdString(record.watermarkText));
    setOpacity(record.opacity);
    setRotation(record.rotation);
    setMargin(record.margin);
    // Record sizes are 64-bit, and toInt clamps them into the int properties.
    setFontSize(toInt(record.fontSize));
    setBorderWidth(toInt(record.borderWidth));
    setSize(toInt(record.size));
    // The list is refreshed from the fonts installed now, before the stored family is looked up in
    // it.
    setFonts(QFontDatabase::families());
    // The menu shows the family the watermark draws with: the stored one, or the first when it is
    // no longer installed. The family is reported once, as a choice from the menu would.
    const int index = static_cast<int>(
        std::max<qsizetype>(0, m_fonts.indexOf(QString::fromStdString(record.selectFont))));
    // The index is set here directly: setSelectFontIndex would select and report the font itself,
    // and the setSelectFont call below would then report it a second time. A missing family gives
    // indexOf -1, which max raises to 0.
    if (m_selectFontIndex != index) {
        m_selectFontIndex = index;
        emit selectFontIndexChanged(index);
    }
    // value() gives an empty string past the end, so with no installed families the font becomes
    // empty at index 0.
    setSelectFont(m_fonts.value(index));
}

ImagesWatermarkSettingsWithPattern
JoinImagesWatermarkSettingsWithPattern::currentRecordWithPattern() const {
    ImagesWatermarkSettingsWithPattern record;
    // Each call makes a new id, so two saves of identical values still differ in id.
    record.id = platform::newUuidText();
    // The colours are left out here; save stores them separately.
    record.watermarkText = m_watermarkText.toStdString();
    record.borderWidth = m_borderWidth;
    record.selectFont = m_selectFont.toStdString();
    record.fontSize = m_fontSize;
    record.opacity = opacity();
    record.rotation = rotation();
    record.margin = margin();
    record.size = size();
    return record;
}

void JoinImagesWatermarkSettingsWithPattern::load() {
    // A missing or undecodable record falls back to the defaults with the localised text, and
    // apply runs the same way in both cases.
    apply(readRecord<ImagesWatermarkSettingsWithPattern>(settingKey().toStdString())
              .value_or(ImagesWatermarkSettingsWithPattern::defaults()));
}

void JoinImagesWatermarkSettingsWithPattern::save() const {
    // The colour keys are fixed rather than derived from settingKey, so every instance of this
    // class shares the same two stored colours.
    storeColor(kFontColorKey, m_fontColor);
    storeColor(kBorderColorKey, m_borderColor);
    writeRecord(settingKey().toStdString(), currentRecordWithPattern());
}

std::optional<WatermarkPicture> JoinImagesWatermarkSettingsWithPattern::watermarkPicture(
    const JoinImagesSettings& settings) const {
    // The join's inner margin is passed as the free space around the text.
    return WatermarkPicture::ofText(m_watermarkText, m_selectFont, m_fontSize, m_fontColor,
                                    m_borderColor, m_borderWidth,
                                    settings.uiSettings()->innerMarginValue());
}

}  // namespace orvane

// The meta-object code is compiled with the class, so that a program using the class links it
// alone and not every window of the tool library.
#include "moc_JoinImagesWatermarkSettingsWithPattern.cpp"
