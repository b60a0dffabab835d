/*
 * Names the formats a presentation copy can be saved in and pairs each with the PowerPoint word
 * for it in a save command. The pairing is a table of enumerator and word held by an EnumText
 * specialization from platform/EnumText.h.
 */
#pragma once

#include <array>
#include <utility>

#include "platform/EnumText.h"

namespace orvane {

// The file formats of a saved copy. The raw values are PowerPoint's save-format words, written
// into the save command as they stand, so their letter case matters ("save as addIn").
enum class SaveAsFormat {
    addin,
    bmp,
    // The trailing underscore keeps clear of the C++ keyword default; the word written is "save as
    // default".
    default_,
    gif,
    html,
    jpg,
    movie,
    openXMLPresentation,
    openXMLPresentationMacroEnabled,
    openXMLShow,
    openXMLShowMacroEnabled,
    openXMLTemplate,
    openXMLTemplateMacroEnabled,
    openXMLTheme,
    package,
    pdf,
    png,
    presentation,
    rtf,
    show,
    // The trailing underscore keeps clear of the C++ keyword template; the word written is "save
    // as template".
    template_,
    tif,
};

template <>
struct EnumText<SaveAsFormat> {
    // All 22 enumerators appear here once, in declaration order. For example,
    // openXMLShowMacroEnabled maps to "save as Open XML show macro enabled".
    static constexpr std::array cases{
        std::pair{SaveAsFormat::addin, "save as addIn"},
        std::pair{SaveAsFormat::bmp, "save as BMP"},
        std::pair{SaveAsFormat::default_, "save as default"},
        std::pair{SaveAsFormat::gif, "save as GIF"},
        std::pair{SaveAsFormat::html, "save as HTML"},
        std::pair{SaveAsFormat::jpg, "save as JPG"},
        std::pair{SaveAsFormat::movie, "save as movie"},
        std::pair{SaveAsFormat::openXMLPresentation, "save as Open XML presentation"},
        std::pair{SaveAsFormat::openXMLPresentationMacroEnabled,
                  "save as Open XML presentation macro enabled"},
        std::pair{SaveAsFormat::openXMLShow, "save as Open XML show"},
        std::pair{SaveAsFormat::openXMLShowMacroEnabled, "save as Open XML show macro enabled"},
        std::pair{SaveAsFormat::openXMLTemplate, "save as Open XML template"},
        std::pair{SaveAsFormat::openXMLTemplateMacroEnabled,
                  "save as Open XML template macro enabled"},
        std::pair{SaveAsFormat::openXMLTheme, "save as Open XML theme"},
        std::pair{SaveAsFormat::package, "save as package"},
        std::pair{SaveAsFormat::pdf, "save as PDF"},
        std::pair{SaveAsFormat::png, "save as PNG"},
        std::pair{SaveAsFormat::presentation, "save as presentation"},
        std::pair{SaveAsFormat::rtf, "save as RTF"},
        std::pair{SaveAsFormat::show, "save as show"},
        std::pair{SaveAsFormat::template_, "save as template"},
        std::pair{SaveAsFormat::tif, "save as TIF"},
    };
};

}  // namespace orvane
