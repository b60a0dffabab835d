/*
 * Formats and parses decimals in one locale: string rounds to one fraction digit and drops a
 * whole-number fraction, and number parses trimmed text and rejects anything non-finite.
 */
#include "ui/DecimalFormatter.h"

#include <cmath>
#include <utility>

namespace orvane {

DecimalFormatter::DecimalFormatter(QLocale locale) : m_locale(std::move(locale)) {}

QString DecimalFormatter::string(double value) const {
    if (!std::isfinite(value)) {
        return {};
    }
    // No "-0" for small negative values.
    if (std::round(value * 10) == 0) {
        value = 0;
    }
    QString text = m_locale.toString(value, 'f', 1);
    const QString wholeSuffix = m_locale.decimalPoint() + m_locale.zeroDigit();
    // 2.0 becomes "2.0", which ends in the point and zero digit and is cut to "2".
    if (text.endsWith(wholeSuffix)) {
        text.chop(wholeSuffix.size());
    }
    return text;
}

std::optional<double> DecimalFormatter::number(const QString& text) const {
    bool ok = false;
    const double value = m_locale.toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

}  // namespace orvane
