/*
 * Declares the slide layouts the host knows and pairs each one with a fixed text in a constant
 * table, given as the EnumText specialisation for the enumeration. The enumeration and the table
 * list the same 37 layouts in the same alphabetical order, one pair per enumerator. Nothing here
 * holds state, and the table is built at compile time.
 */
#pragma once

#include <array>
#include <utility>

#include "platform/EnumText.h"

namespace orvane {

// PowerPoint's slide layouts. The raw values are the host's own words, written into scripts as
// script source; a page's layout text is accepted only when it is one of them.
enum class SlideLayout {
    // The enumerators are kept in alphabetical order, with unset in its alphabetical place. A new
    // layout needs its own line here and its own pair in the table below, or the table has no
    // entry for it.
    blank,
    chart,
    chartAndText,
    clipartAndText,
    clipartAndVerticalText,
    comparison,
    contentWithCaption,
    custom,
    fourObjects,
    largeObject,
    mediaClip,
    mediaClipAndText,
    object,
    objectAndText,
    objectAndTwoObjects,
    objectOverText,
    orgchart,
    pictureWithCaption,
    sectionHeader,
    table,
    textAndChart,
    textAndClipart,
    textAndObject,
    textAndTwoObjects,
    textOverObject,
    textSlide,
    titleOnly,
    titleSlide,
    twoColumnText,
    twoObjects,
    twoObjectsAndObject,
    twoObjectsAndText,
    twoObjectsOverText,
    unset,
    verticalText,
    verticalTitleAndText,
    verticalTitleAndTextOverChart,
};

// The specialisation holds only the pairs and no functions of its own, so this header adds no code
// to run.
template <>
struct EnumText<SlideLayout> {
    // Each text is "slide layout " followed by the enumerator's words in lower case, split at its
    // capitals. For example, chartAndText gives "slide layout chart and text", while orgchart
    // stays one word. The pairs follow the enumeration's order, so a missing or doubled pair shows
    // when the two lists are read side by side.
    static constexpr std::array cases{
        std::pair{SlideLayout::blank, "slide layout blank"},
        std::pair{SlideLayout::chart, "slide layout chart"},
        std::pair{SlideLayout::chartAndText, "slide layout chart and text"},
        std::pair{SlideLayout::clipartAndText, "slide layout clipart and text"},
        std::pair{SlideLayout::clipartAndVerticalText, "slide layout clipart and vertical text"},
        std::pair{SlideLayout::comparison, "slide layout comparison"},
        std::pair{SlideLayout::contentWithCaption, "slide layout content with caption"},
        std::pair{SlideLayout::custom, "slide layout custom"},
        std::pair{SlideLayout::fourObjects, "slide layout four objects"},
        std::pair{SlideLayout::largeObject, "slide layout large object"},
        std::pair{SlideLayout::mediaClip, "slide layout media clip"},
        std::pair{SlideLayout::mediaClipAndText, "slide layout media clip and text"},
        std::pair{SlideLayout::object, "slide layout object"},
        std::pair{SlideLayout::objectAndText, "slide layout object and text"},
        std::pair{SlideLayout::objectAndTwoObjects, "slide layout object and two objects"},
        std::pair{SlideLayout::objectOverText, "slide layout object over text"},
        std::pair{SlideLayout::orgchart, "slide layout orgchart"},
        std::pair{SlideLayout::pictureWithCaption, "slide layout picture with caption"},
        std::pair{SlideLayout::sectionHeader, "slide layout section header"},
        std::pair{SlideLayout::table, "slide layout table"},
        std::pair{SlideLayout::textAndChart, "slide layout text and chart"},
        std::pair{SlideLayout::textAndClipart, "slide layout text and clipart"},
        std::pair{SlideLayout::textAndObject, "slide layout text and object"},
        std::pair{SlideLayout::textAndTwoObjects, "slide layout text and two objects"},
        std::pair{SlideLayout::textOverObject, "slide layout text over object"},
        std::pair{SlideLayout::textSlide, "slide layout text slide"},
        std::pair{SlideLayout::titleOnly, "slide layout title only"},
        std::pair{SlideLayout::titleSlide, "slide layout title slide"},
        std::pair{SlideLayout::twoColumnText, "slide layout two column text"},
        std::pair{SlideLayout::twoObjects, "slide layout two objects"},
        std::pair{SlideLayout::twoObjectsAndObject, "slide layout two objects and object"},
        std::pair{SlideLayout::twoObjectsAndText, "slide layout two objects and text"},
        std::pair{SlideLayout::twoObjectsOverText, "slide layout two objects over text"},
        std::pair{SlideLayout::unset, "slide layout unset"},
        std::pair{SlideLayout::verticalText, "slide layout vertical text"},
        std::pair{SlideLayout::verticalTitleAndText, "slide layout vertical title and text"},
        std::pair{SlideLayout::verticalTitleAndTextOverChart,
                  "slide layout vertical title and text over chart"},
    };
};

}  // namespace orvane
