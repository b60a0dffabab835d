/*
 * Checks and expands the slide numbers typed as text. The trimmed text must first match the
 * whole-text pattern, because the two later passes take well-formed items for granted. A global
 * match of "a-b" items then expands each range, and a split on commas adds the single numbers. A
 * shared set drops repeats, and a running count caps the total at maximumCount.
 */
#include "imagetools/SlideRangeText.h"

#include <limits>
#include <unordered_set>

#include <QRegularExpression>

namespace orvane {

namespace {

// Hosts count slides in 32-bit integers, so a longer number can never name a slide.
std::optional<std::int64_t> slideNumber(QStringView digits) {
    bool ok = false;
    // toLongLong fails on digit runs too long for qlonglong, so these are refused here. Since the
    // pattern admits only digits, the value is never negative.
    const qlonglong value = digits.toLongLong(&ok, 10);
    if (!ok || value > std::numeric_limits<std::int32_t>::max()) {
        return std::nullopt;
    }
    return value;
}

const QRegularExpression& pattern() {
    static const QRegularExpression expression(
        QString::fromLatin1(SlideRangeText::arrayStringPattern));
    return expression;
}

const QRegularExpression& rangeItem() {
    static const QRegularExpression expression(QStringLiteral(R"(\d+\-\d+)"));
    return expression;
}

}  // namespace

QString SlideRangeText::trimmed(const QString& text) {
    return text.trimmed();
}

bool SlideRangeText::matches(const QString& trimmedText) {
    return pattern().match(trimmedText).hasMatch();
}

std::optional<std::vector<std::int64_t>> SlideRangeText::parse(const QString& trimmedText) {
    if (!matches(trimmedText)) {
        return std::nullopt;
    }
    std::vector<std::int64_t> numbers;
    std::unordered_set<std::int64_t> seen;
    std::size_t count = 0;
    // Keeps the first occurrence only. For example, "3-5,1,4" yields 3, 4, 5 and then 1, and the
    // later 4 is dropped.
    const auto append = [&](std::int64_t number) {
        if (seen.insert(number).second) {
            numbers.push_back(number);
        }
    };

    auto ranges = rangeItem().globalMatch(trimmedText);
    while (ranges.hasNext()) {
        const QString item = ranges.next().captured();
        const auto hyphen = item.indexOf(QLatin1Char('-'));
        const auto first = slideNumber(QStringView(item).left(hyphen));
        const auto last = slideNumber(QStringView(item).mid(hyphen + 1));
        if (!first || !last) {
            return std::nullopt;
        }
        // "5-3" expands the same as "3-5".
        const auto [low, high] = std::minmax(*first, *last);
        // The count is raised and checked before the loop runs, so "1-999999999" is refused
        // without iterating.
        count += std::size_t(high - low) + 1;
        if (count > maximumCount) {
            return std::nullopt;
        }
        for (std::int64_t number = low; number <= high; ++number) {
            append(number);
        }
    }

    // Pieces containing a hyphen were already expanded as ranges.
    for (const QString& piece : trimmedText.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        if (piece.contains(QLatin1Char('-'))) {
            continue;
        }
        const auto number = slideNumber(piece);
        // Repeats count too, so "1,1" counts as 2.
        if (!number || ++count > maximumCount) {
            return std::nullopt;
        }
        append(*number);
    }
    return numbers;
}

}  // namespace orvane
