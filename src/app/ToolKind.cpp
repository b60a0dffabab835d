/*
 * Maps tool kinds to title keys and reads tool addresses by matching the text after the prefix
 * against each raw value.
 */
#include "app/ToolKind.h"

#include <QString>

namespace orvane {

std::string titleKey(ToolKind kind) {
    std::string name(rawValue(kind));
    constexpr std::string_view suffix = "ViewModel";
    // "JoinImagesViewModel" gives "ToolKind.JoinImages".
    if (name.ends_with(suffix)) {
        name.resize(name.size() - suffix.size());
    }
    return "ToolKind." + name;
}

std::optional<ToolKind> toolKindFromUrl(std::string_view text) {
    if (!text.starts_with(kToolUrlPrefix)) {
        return std::nullopt;
    }
    const auto rest = text.substr(kToolUrlPrefix.size());
    const QString name = QString::fromUtf8(rest.data(), static_cast<qsizetype>(rest.size()));
    for (const auto& [kind, raw] : EnumText<ToolKind>::cases) {
        if (name.compare(QString::fromLatin1(raw), Qt::CaseInsensitive) == 0) {
            return kind;
        }
    }
    return std::nullopt;
}

}  // namespace orvane
