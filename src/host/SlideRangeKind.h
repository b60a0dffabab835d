#pragma once

#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "platform/EnumText.h"

namespace orvane {

// Which slides of the open presentation an image tool works on.
enum class SlideRangeKind { allSlides, selectedSlides, arraySlides };

template <>
struct EnumText<SlideRangeKind> {
    static constexpr std::array cases{std::pair{SlideRangeKind::allSlides, "allSlides"},
                                      std::pair{SlideRangeKind::selectedSlides, "selectedSlides"},
                                      std::pair{SlideRangeKind::arraySlides, "arraySlides"}};
};

// "SlideRangeKind.AllSlides" and so on: the label of a kind.
std::string localizationKey(SlideRangeKind kind);

// The word the host scripts use for a kind ("all-slides"); never stored or shown.
std::string_view scriptWord(SlideRangeKind kind);

}  // namespace orvane
