#pragma once

#include <QLocale>
#include <QString>
#include <optional>

namespace orvane {

// Decimal numbers as the user's locale writes them, with at most one fraction digit shown.
class DecimalFormatter {
public:
    explicit DecimalFormatter(QLocale locale = QLocale());

    // "2.4" for 2.35, "2" for 2.0, grouping as the locale does; empty for a value that is not a
    // finite number.
    QString string(double value) const;
    // The number the text spells in the locale; none for anything else.
    std::optional<double> number(const QString& text) const;

private:
    QLocale m_locale;
};

}  // namespace orvane
