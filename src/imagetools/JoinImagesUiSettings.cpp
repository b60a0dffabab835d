/*
 * Fills the join tool's appearance settings from a stored record or from defaults, and keeps each
 * stored number inside its control's bounds. It also implements the setters, which come in two
 * kinds. Plain setters store the value and emit their signal only when it differs. Reported
 * setters do the same, then always pass their property name to the owner's callback through
 * report(), so even an unchanged write reaches the owner. The constructor runs apply() before
 * anyone can call setPropertyChanged(), so the writes of the first apply report to nobody.
 */
#include "imagetools/JoinImagesUiSettings.h"

#include <algorithm>

#include "imagetools/ColorDescription.h"

namespace orvane {

namespace {

// A stored number inside the bounds of its control; a value from another version or an edited
// file must neither wrap around nor reach the layout unbounded.
int bounded(std::int64_t value, int lower, int upper) {
    // Clamping happens in 64 bits before narrowing, so a huge stored value saturates instead of
    // wrapping. For example, a stored width of 9000000000 becomes 5000 (imageWidthMaximum()), and
    // a margin of -4 becomes 0.
    return static_cast<int>(std::clamp<std::int64_t>(value, lower, upper));
}

}  // namespace

JoinImagesUiSettings::JoinImagesUiSettings(const std::optional<UiSettings>& record, QObject* parent)
    : QObject(parent) {
    // No callback can be set yet, so each reported setter that apply() calls stores its value and
    // emits its signal, but report() calls nothing.
    apply(record);
}

void JoinImagesUiSettings::apply(const std::optional<UiSettings>& record) {
    setIncludeHeader(record ? record->includeHeader : true);
    setIncludeFooter(record ? record->includeFooter : true);
    setFillWithBlank(record ? record->fillWithBlank : true);
    // With a record, a width of 200 becomes 350 and 7000 becomes 5000; without a record the width
    // is 1200.
    setImageWidth(record ? bounded(record->imageWidth, imageWidthMinimum(), imageWidthMaximum())
                         : 1200);
    // The column control's upper bound is the number of grid pages, unknown here; no layout has
    // more columns than the widest pages have pixels.
    setHorizontalCount(record ? bounded(record->horizontalCount, 1, imageWidthMaximum()) : 1);
    setOuterMarginValue(
        record ? bounded(record->outerMarginValue, marginValueMinimum(), marginValueMaximum()) : 3);
    setInnerMarginValue(
        record ? bounded(record->innerMarginValue, marginValueMinimum(), marginValueMaximum()) : 3);
    // The background is read from the separately stored colour under kBackgroundColorKey, never
    // from the record, so it is loaded whether or not a record is given.
    setBackground(loadColor(kBackgroundColorKey));
    setSelectedWatermarkKind(record ? record->selectedWatermarkKind
                                    : WatermarkSettingKind::pattern);
    // The column bounds are reset to 1 to 1 on every apply, whatever column count was stored; only
    // a later caller of these plain setters widens them.
    setHorizontalCountMinimum(1);
    setHorizontalCountMaximum(1);
}

void JoinImagesUiSettings::report(const QString& name) const {
    // An empty callback, as during construction, turns reporting into a no-op rather than a call
    // on an empty std::function.
    if (m_propertyChanged) {
        m_propertyChanged(name);
    }
}

namespace {

template <class T, class Signal>
void assign(JoinImagesUiSettings* self, T& field, const T& value, Signal signal) {
    // Comparing first means the change signal fires only on a real change, while the reported
    // setters still call report() afterwards regardless.
    if (field == value) {
        return;
    }
    field = value;
    (self->*signal)(value);
}

}  // namespace

void JoinImagesUiSettings::setHorizontalCountMaximum(int value) {
    assign(this, m_horizontalCountMaximum, value,
           &JoinImagesUiSettings::horizontalCountMaximumChanged);
}

void JoinImagesUiSettings::setHorizontalCountMinimum(int value) {
    assign(this, m_horizontalCountMinimum, value,
           &JoinImagesUiSettings::horizontalCountMinimumChanged);
}

void JoinImagesUiSettings::setHorizontalCountValid(int value) {
    assign(this, m_horizontalCountValid, value, &JoinImagesUiSettings::horizontalCountValidChanged);
}

void JoinImagesUiSettings::setVerticalCount(int value) {
    assign(this, m_verticalCount, value, &JoinImagesUiSettings::verticalCountChanged);
}

void JoinImagesUiSettings::setItemsCount(int value) {
    assign(this, m_itemsCount, value, &JoinImagesUiSettings::itemsCountChanged);
}

void JoinImagesUiSettings::setSpinValue(int value) {
    assign(this, m_spinValue, value, &JoinImagesUiSettings::spinValueChanged);
}

// This setter does not go through assign() because its signal takes no argument; it compares the
// optionals directly, so a change from no kind to a kind, or the reverse, also counts.
void JoinImagesUiSettings::setSelectedWatermarkKind(std::optional<WatermarkSettingKind> value) {
    if (m_selectedWatermarkKind == value) {
        return;
    }
    m_selectedWatermarkKind = value;
    emit selectedWatermarkKindChanged();
}

// The reported setters report even an unchanged value: every write recomposes the preview.

void JoinImagesUiSettings::setImageWidth(int value) {
    assign(this, m_imageWidth, value, &JoinImagesUiSettings::imageWidthChanged);
    report(QStringLiteral("imageWidth"));
}

void JoinImagesUiSettings::setHorizontalCount(int value) {
    assign(this, m_horizontalCount, value, &JoinImagesUiSettings::horizontalCountChanged);
    report(QStringLiteral("horizontalCount"));
}

void JoinImagesUiSettings::setIncludeHeader(bool value) {
    assign(this, m_includeHeader, value, &JoinImagesUiSettings::includeHeaderChanged);
    report(QStringLiteral("includeHeader"));
}

void JoinImagesUiSettings::setIncludeFooter(bool value) {
    assign(this, m_includeFooter, value, &JoinImagesUiSettings::includeFooterChanged);
    report(QStringLiteral("includeFooter"));
}

void JoinImagesUiSettings::setFillWithBlank(bool value) {
    assign(this, m_fillWithBlank, value, &JoinImagesUiSettings::fillWithBlankChanged);
    report(QStringLiteral("fillWithBlank"));
}

void JoinImagesUiSettings::setOuterMarginValue(int value) {
    assign(this, m_outerMarginValue, value, &JoinImagesUiSettings::outerMarginValueChanged);
    report(QStringLiteral("outerMarginValue"));
}

void JoinImagesUiSettings::setInnerMarginValue(int value) {
    assign(this, m_innerMarginValue, value, &JoinImagesUiSettings::innerMarginValueChanged);
    report(QStringLiteral("innerMarginValue"));
}

void JoinImagesUiSettings::setBackground(const QColor& value) {
    assign(this, m_background, value, &JoinImagesUiSettings::backgroundChanged);
    report(QStringLiteral("background"));
}

}  // namespace orvane
