/*
 * Reads and writes colour description texts. A text is split at spaces, its leading words choose a
 * form, and its trailing pieces are read as C-locale numbers and turned into an sRGB QColor. Forms
 * are tried in a fixed order, and two of them also match "CMYK" or "LCD" anywhere in the text when
 * no earlier form matched its start. A text that fits no form, or whose numbers fail to read,
 * gives black. Writing always produces the sRGB form with four components, which reading takes
 * back through the same path.
 */
#include "imagetools/ColorDescription.h"

#include <locale.h>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <vector>

#include <QColorSpace>
#include <QColorTransform>
#include <QGuiApplication>
#include <QPalette>

#include "platform/Services.h"

namespace orvane {

namespace {

// Splits only at the space character and drops empty runs, so "a  b " gives "a" and "b". A tab
// stays inside its piece.
std::vector<std::string_view> pieces(std::string_view text) {
    std::vector<std::string_view> result;
    std::size_t start = 0;
    while (start < text.size()) {
        const auto end = text.find(' ', start);
        const auto stop = end == std::string_view::npos ? text.size() : end;
        if (stop > start) {
            result.push_back(text.substr(start, stop - start));
        }
        start = stop + 1;
    }
    return result;
}

// The whole piece must read as a C-locale strtod number, without leading white space.
std::optional<double> number(std::string_view piece) {
    // This check is needed because strtod would skip leading white space on its own. Pieces never
    // end in a space, since they are split on it.
    if (piece.empty() || std::isspace(static_cast<unsigned char>(piece.front()))) {
        return std::nullopt;
    }
    // The locale is made once and then reused, so the decimal point is always '.' whatever the
    // process locale is. For example, "0,5" fails the end check below.
    static const locale_t cLocale = ::newlocale(LC_ALL_MASK, "C", nullptr);
    const std::string text(piece);
    char* end = nullptr;
    const double value = ::strtod_l(text.c_str(), &end, cLocale);
    if (end != text.c_str() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// The last `count` pieces as numbers, in order.
std::optional<std::vector<double>> lastNumbers(const std::vector<std::string_view>& all,
                                               std::size_t count) {
    if (all.size() < count) {
        return std::nullopt;
    }
    std::vector<double> values;
    // Only the tail is read, so the words that name the colour space never reach the number
    // parser. For example, with 5 pieces and a count of 4, reading starts at index 1.
    for (std::size_t i = all.size() - count; i < all.size(); ++i) {
        const auto value = number(all[i]);
        if (!value) {
            return std::nullopt;
        }
        values.push_back(*value);
    }
    return values;
}

// sRGB components as given; values outside 0...1 keep their extended range.
QColor srgb(double red, double green, double blue, double alpha) {
    return QColor::fromRgbF(static_cast<float>(red), static_cast<float>(green),
                            static_cast<float>(blue), static_cast<float>(alpha));
}

QColor fromSpace(const QColorSpace& space, double red, double green, double blue, double alpha) {
    // Only the RGB channels go through the transform, with alpha given as 1. The real alpha is set
    // afterwards, so the transform cannot change it.
    const QColorTransform transform = space.transformationToColorSpace(QColorSpace::SRgb);
    QColor color = transform.map(srgb(red, green, blue, 1));
    color.setAlphaF(static_cast<float>(alpha));
    return color;
}

// A gray of gamma 2.2 in sRGB: the same light intensity, encoded with the sRGB curve.
QColor gamma22White(double white, double alpha) {
    // This is a gray space with sRGB primaries and a plain 2.2 gamma. The white value is given to
    // all three channels before it is mapped to sRGB.
    const QColorSpace gray22(QColorSpace::Primaries::SRgb, 2.2f);
    return fromSpace(gray22, white, white, white, alpha);
}

// Device CMYK has no profile here; the plain conversion is what the device form means.
QColor deviceCmyk(double cyan, double magenta, double yellow, double black, double alpha) {
    // Each component, alpha included, is clamped to 0...1 before QColor takes it, so a value of
    // 1.2 becomes 1.
    const auto clamp = [](double v) { return static_cast<float>(std::clamp(v, 0.0, 1.0)); };
    return QColor::fromCmykF(clamp(cyan), clamp(magenta), clamp(yellow), clamp(black), clamp(alpha))
        .toRgb();
}

// The system catalogue's colours, from the application palette.
std::optional<QColor> catalogColor(std::string_view catalog, std::string_view name) {
    if (catalog != "System") {
        return std::nullopt;
    }
    struct Entry {
        std::string_view name;
        QPalette::ColorRole role;
    };
    // Only these ten names are known in the System catalogue. Both controlBackgroundColor and
    // textBackgroundColor map to the Base role.
    static constexpr std::array entries{
        Entry{"controlColor", QPalette::Button},
        Entry{"controlBackgroundColor", QPalette::Base},
        Entry{"controlTextColor", QPalette::ButtonText},
        Entry{"textColor", QPalette::Text},
        Entry{"textBackgroundColor", QPalette::Base},
        Entry{"labelColor", QPalette::WindowText},
        Entry{"windowBackgroundColor", QPalette::Window},
        Entry{"selectedTextBackgroundColor", QPalette::Highlight},
        Entry{"selectedTextColor", QPalette::HighlightedText},
        Entry{"linkColor", QPalette::Link},
    };
    for (const auto& entry : entries) {
        if (entry.name == name) {
            const QPalette palette =
                QGuiApplication::instance() != nullptr ? QGuiApplication::palette() : QPalette();
            return palette.color(QPalette::Active, entry.role).toRgb();
        }
    }
    return std::nullopt;
}

bool startsWith(std::string_view text, std::string_view start) {
    // substr clamps to the text's length, so a text shorter than the prefix simply compares
    // unequal.
    return text.substr(0, start.size()) == start;
}

bool contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

std::string numberText(double value) {
    std::array<char, 32> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    // to_chars writes the shortest text that reads back to the same double and adds no terminator,
    // so the string is cut at result.ptr.
    return std::string(buffer.data(), result.ptr);
}

}  // namespace

QColor colorFromDescription(std::string_view text) {
    const QColor black(Qt::black);
    const auto all = pieces(text);
    std::optional<QColor> color;
    // The first form that matches wins. For example, "Generic CMYK colorspace 0 0 0 1 1" gives
    // five numbers, read as cyan, magenta, yellow, black and alpha.
    if (startsWith(text, "Display P3 colorspace")) {
        if (const auto v = lastNumbers(all, 4)) {
            color =
                fromSpace(QColorSpace(QColorSpace::DisplayP3), (*v)[0], (*v)[1], (*v)[2], (*v)[3]);
        }
    } else if (startsWith(text, "NSCalibratedWhiteColorSpace")) {
        if (const auto v = lastNumbers(all, 2)) {
            color = gamma22White((*v)[0], (*v)[1]);
        }
    } else if (startsWith(text, "NSCalibratedRGBColorSpace")) {
        if (const auto v = lastNumbers(all, 4)) {
            color = srgb((*v)[0], (*v)[1], (*v)[2], (*v)[3]);
        }
    } else if (startsWith(text, "Generic CMYK colorspace") || contains(text, "CMYK")) {
        if (const auto v = lastNumbers(all, 5)) {
            color = deviceCmyk((*v)[0], (*v)[1], (*v)[2], (*v)[3], (*v)[4]);
        }
    } else if (startsWith(text, "Generic Gray Gamma 2.2 Profile colorspace")) {
        if (const auto v = lastNumbers(all, 2)) {
            color = gamma22White((*v)[0], (*v)[1]);
        }
    } else if (startsWith(text, "sRGB IEC61966-2.1 colorspace")) {
        if (const auto v = lastNumbers(all, 4)) {
            color = srgb((*v)[0], (*v)[1], (*v)[2], (*v)[3]);
        }
    } else if (startsWith(text, "Catalog color:")) {
        // The catalogue name and the colour name are the last two pieces, whatever stands between
        // them and the prefix.
        if (all.size() >= 2) {
            color = catalogColor(all[all.size() - 2], all[all.size() - 1]);
        }
    } else if (startsWith(text, "Color LCD colorspace") || contains(text, "LCD")) {
        if (const auto v = lastNumbers(all, 4)) {
            color = srgb((*v)[0], (*v)[1], (*v)[2], (*v)[3]);
        }
    }
    return color.value_or(black);
}

QColor loadColor(const std::string& key) {
    const auto text = platform::settings().string(key);
    if (!text) {
        return QColor(Qt::black);
    }
    return colorFromDescription(*text);
}

std::string colorDescription(const QColor& color) {
    QColor value = color.isValid() ? color : QColor(Qt::black);
    // Other specs, such as HSV or CMYK, are converted first, so that getRgbF reports RGB
    // components.
    if (value.spec() != QColor::Rgb && value.spec() != QColor::ExtendedRgb) {
        value = value.toRgb();
    }
    float red = 0;
    float green = 0;
    float blue = 0;
    float alpha = 0;
    value.getRgbF(&red, &green, &blue, &alpha);
    std::string text = "sRGB IEC61966-2.1 colorspace";
    for (const float component : {red, green, blue, alpha}) {
        text += ' ';
        text += numberText(static_cast<double>(component));
    }
    return text;
}

void storeColor(const std::string& key, const QColor& color) {
    platform::settings().setString(key, colorDescription(color));
}

}  // namespace orvane
