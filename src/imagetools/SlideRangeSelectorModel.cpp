/*
 * Keeps the typed range text and writes the chosen kind, the slide numbers and their validity into
 * a tool view model through SlideRangeBinding. Edits of the text go through
 * setSlideRangeArrayString, which parses only; pressing a kind goes through selectRangeMode, which
 * asks the host for the numbers. Any change of the bound values is re-emitted as
 * boundValuesChanged.
 */
#include "imagetools/SlideRangeSelectorModel.h"

#include "imagetools/SlideRangeText.h"

namespace orvane {

SlideRangeSelectorModel::SlideRangeSelectorModel(SlideRangeBinding binding, HostPicker host,
                                                 QObject* parent)
    : QObject(parent),
      m_binding(std::move(binding)),
      m_host(std::move(host)),
      m_pptSelected(currentApplicationKind() == ApplicationKind::powerPoint) {
    // A binding made without observe has an empty function, and calling an empty std::function
    // throws; such a model never emits boundValuesChanged.
    if (m_binding.observe) {
        m_binding.observe(this, [this] { emit boundValuesChanged(); });
    }
}

void SlideRangeSelectorModel::setIsSearchFocused(bool value) {
    if (m_isSearchFocused == value) {
        return;
    }
    m_isSearchFocused = value;
    emit isSearchFocusedChanged(value);
}

void SlideRangeSelectorModel::setPptSelected(bool value) {
    if (m_pptSelected == value) {
        return;
    }
    m_pptSelected = value;
    emit pptSelectedChanged(value);
}

bool SlideRangeSelectorModel::isSlideRangeArrayStringValid() {
    // The trimmed copy is stored as a side effect, and parseSlideRangeArrayString then parses that
    // copy.
    m_slideRangeArrayTrimmedString = SlideRangeText::trimmed(m_slideRangeArrayString);
    return SlideRangeText::parse(m_slideRangeArrayTrimmedString).has_value();
}

std::vector<std::int64_t> SlideRangeSelectorModel::parseSlideRangeArrayString() {
    if (!isSlideRangeArrayStringValid()) {
        return {};
    }
    return SlideRangeText::parse(m_slideRangeArrayTrimmedString)
        .value_or(std::vector<std::int64_t>{});
}

void SlideRangeSelectorModel::updateSlideRangeValidity() {
    if (m_binding.selectedRangeMode() == SlideRangeKind::arraySlides) {
        m_binding.setIsSlideRangeValid(isSlideRangeArrayStringValid());
    } else {
        m_binding.setIsSlideRangeValid(true);
    }
}

void SlideRangeSelectorModel::setSlideRangeArrayString(const QString& text) {
    if (m_slideRangeArrayString != text) {
        m_slideRangeArrayString = text;
        emit slideRangeArrayStringChanged(text);
    }
    // Validity and numbers are written even when the text is unchanged, and whatever kind is
    // chosen.
    m_binding.setIsSlideRangeValid(isSlideRangeArrayStringValid());
    m_binding.setSlideRange(parseSlideRangeArrayString());
}

void SlideRangeSelectorModel::selectRangeMode(SlideRangeKind kind) {
    m_binding.setSelectedRangeMode(kind);
    updateSlideRangeValidity();
    // For typed numbers, the text's numbers are written first, so they are the slideRange that the
    // host receives below.
    if (m_binding.selectedRangeMode() == SlideRangeKind::arraySlides) {
        m_binding.setIsSlideRangeValid(isSlideRangeArrayStringValid());
        m_binding.setSlideRange(parseSlideRangeArrayString());
    }
    // The host's answer replaces the numbers for every kind, and validity becomes just whether it
    // is non-empty; no answer gives an empty range that is invalid.
    const auto answer = m_host().getSlideIndices(kind, m_binding.includeHiddenSlides(),
                                                 m_binding.slideRange(), true);
    std::vector<std::int64_t> numbers;
    if (answer) {
        numbers.assign(answer->begin(), answer->end());
    }
    m_binding.setSlideRange(std::move(numbers));
    m_binding.setIsSlideRangeValid(!m_binding.slideRange().empty());
}

}  // namespace orvane
