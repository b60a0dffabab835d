/*
 * Gives each slide range kind its label key, through displayKey, and the word written into host
 * scripts.
 */
#include "host/SlideRangeKind.h"

namespace orvane {

std::string localizationKey(SlideRangeKind kind) {
    return displayKey("SlideRangeKind", kind);
}

std::string_view scriptWord(SlideRangeKind kind) {
    switch (kind) {
        case SlideRangeKind::allSlides:
            return "all-slides";
        case SlideRangeKind::selectedSlides:
            return "selected-slides";
        case SlideRangeKind::arraySlides:
            return "array-slides";
    }
    // This is reached only with a value outside the three named kinds.
    return "all-slides";
}

}  // namespace orvane
