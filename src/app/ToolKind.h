#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/EnumText.h"

namespace orvane {

// The four tools. The raw value is the type name of the tool's view model, which is also the key
// of its window and of its entry in the tool registry.
enum class ToolKind { designTools, exportImages, exportImagePresentation, joinImages };

template <>
struct EnumText<ToolKind> {
    static constexpr std::array cases{
        std::pair{ToolKind::designTools, "DesignToolsViewModel"},
        std::pair{ToolKind::exportImages, "ExportImagesViewModel"},
        std::pair{ToolKind::exportImagePresentation, "ExportImagePresentationViewModel"},
        std::pair{ToolKind::joinImages, "JoinImagesViewModel"},
    };
};

// The localisation key of a tool's title: "ToolKind." and the raw value without "ViewModel"
// ("ToolKind.JoinImages").
std::string titleKey(ToolKind kind);

// The application's own tool addresses: this prefix (exactly, letter case included) and then a
// tool's raw value in any letter case, with nothing after it.
inline constexpr std::string_view kToolUrlPrefix = "orvane://";

// The tool an address names, read from the address text as given (a parsed URL would already
// have lower-cased its scheme); none for every other address.
std::optional<ToolKind> toolKindFromUrl(std::string_view text);

}  // namespace orvane
