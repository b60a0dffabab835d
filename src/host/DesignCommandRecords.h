/*
 * Declares the enumerations the design tools choose from, the EnumText tables that pair each case
 * with its text, and the small records that carry one tool's settings. Each record lists its JSON
 * keys and member pointers in jsonFields, applies ORVANE_JSON_RECORD, and gives each member a
 * default or an empty optional, so a default-constructed record is complete. DockMode alone has no
 * text table: its own Reader and Writer specializations code it as an object with one member, and
 * DockShapeConfig carries it.
 */
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <utility>

#include "platform/EnumText.h"
#include "platform/Json.h"

// The arrangement commands of the design tools and the records library pages send for them. The
// raw values of the text-backed enumerations are also the phrases PowerPoint scripts write.
namespace orvane {

// Each case names the edge or centre line the selected shapes are lined up on; the phrases in its
// table are plural.
enum class AlignMode { left, center, right, top, middle, bottom };
enum class DistributeMode { horizontally, vertically };
// Coded in JSON as an object with one member named after the case: {"top":{}}.
enum class DockMode { left, right, top, bottom };
// The first six cases move shapes in the stacking order; the last two group and ungroup, and they
// travel in the same ZOrderConfig record.
enum class ZOrderMode {
    msoBringToFront,
    msoSendToBack,
    msoBringForward,
    msoSendBackward,
    msoBringInFrontOfText,
    msoSendBehindText,
    groupShapes,
    ungroupShapes,
};
enum class FlipMode { msoFlipHorizontal, msoFlipVertical };
// The text of each case is its own name, so the table only fixes which words are accepted.
enum class PowerPointResizeMode { width, height, size, left, right, exchange, top, bottom };
// Like PowerPointResizeMode, the text equals the case name, unlike the phrase tables of the other
// enumerations here.
enum class ExchangeMode { exchangePosition, exchangeSize, exchangePositionAndSize };
enum class MsoAutoSize {
    msoAutoSizeNone,
    msoAutoSizeShapeToFitText,
    msoAutoSizeTextToFitShape,
    msoAutoSizeMixed,
};

// Six pairs for six cases, in declaration order; each pair joins a case to its phrase.
template <>
struct EnumText<AlignMode> {
    static constexpr std::array cases{
        std::pair{AlignMode::left, "align lefts"},
        std::pair{AlignMode::center, "align centers"},
        std::pair{AlignMode::right, "align rights"},
        std::pair{AlignMode::top, "align tops"},
        std::pair{AlignMode::middle, "align middles"},
        std::pair{AlignMode::bottom, "align bottoms"},
    };
};

template <>
struct EnumText<DistributeMode> {
    static constexpr std::array cases{
        std::pair{DistributeMode::horizontally, "distribute horizontally"},
        std::pair{DistributeMode::vertically, "distribute vertically"},
    };
};

template <>
struct EnumText<ZOrderMode> {
    static constexpr std::array cases{
        std::pair{ZOrderMode::msoBringToFront, "bring shape to front"},
        std::pair{ZOrderMode::msoSendToBack, "send shape to back"},
        std::pair{ZOrderMode::msoBringForward, "bring shape forward"},
        std::pair{ZOrderMode::msoSendBackward, "send shape backward"},
        std::pair{ZOrderMode::msoBringInFrontOfText, "bring shape in front of text"},
        std::pair{ZOrderMode::msoSendBehindText, "send shape behind text"},
        std::pair{ZOrderMode::groupShapes, "group shapes"},
        std::pair{ZOrderMode::ungroupShapes, "ungroup shapes"},
    };
};

template <>
struct EnumText<FlipMode> {
    static constexpr std::array cases{
        std::pair{FlipMode::msoFlipHorizontal, "flip horizontal"},
        std::pair{FlipMode::msoFlipVertical, "flip vertical"},
    };
};

template <>
struct EnumText<PowerPointResizeMode> {
    static constexpr std::array cases{
        std::pair{PowerPointResizeMode::width, "width"},
        std::pair{PowerPointResizeMode::height, "height"},
        std::pair{PowerPointResizeMode::size, "size"},
        std::pair{PowerPointResizeMode::left, "left"},
        std::pair{PowerPointResizeMode::right, "right"},
        std::pair{PowerPointResizeMode::exchange, "exchange"},
        std::pair{PowerPointResizeMode::top, "top"},
        std::pair{PowerPointResizeMode::bottom, "bottom"},
    };
};

template <>
struct EnumText<ExchangeMode> {
    static constexpr std::array cases{
        std::pair{ExchangeMode::exchangePosition, "exchangePosition"},
        std::pair{ExchangeMode::exchangeSize, "exchangeSize"},
        std::pair{ExchangeMode::exchangePositionAndSize, "exchangePositionAndSize"},
    };
};

// msoAutoSizeMixed is written as "auto size unset", not after its case name.
template <>
struct EnumText<MsoAutoSize> {
    static constexpr std::array cases{
        std::pair{MsoAutoSize::msoAutoSizeNone, "auto size none"},
        std::pair{MsoAutoSize::msoAutoSizeShapeToFitText, "shape to fit text"},
        std::pair{MsoAutoSize::msoAutoSizeTextToFitShape, "text to fit shape"},
        std::pair{MsoAutoSize::msoAutoSizeMixed, "auto size unset"},
    };
};

// DockMode's case names, which are its JSON member names.
std::string_view dockModeName(DockMode mode);

namespace json {
// These specializations take DockMode's JSON coding away from the text table and give it the
// one-member object form.
template <>
struct Reader<DockMode> {
    static std::optional<DockMode> read(const Json& value);
};
template <>
struct Writer<DockMode> {
    static OrderedJson write(DockMode mode);
};
}  // namespace json

// The default record aligns left edges relative to the selected shapes, since relativeTo starts
// false.
struct AlignmentConfig {
    AlignMode alignmentCmd = AlignMode::left;
    bool relativeTo = false;  // true: relative to the slide, false: to the selected shapes

    // The key strings equal the member names, and the tuple order is the order in which the
    // members are listed.
    static constexpr auto jsonFields() {
        return std::tuple{json::field("alignmentCmd", &AlignmentConfig::alignmentCmd),
                          json::field("relativeTo", &AlignmentConfig::relativeTo)};
    }
    ORVANE_JSON_RECORD(AlignmentConfig)
    bool operator==(const AlignmentConfig&) const = default;
};

// Mirrors AlignmentConfig with a distribute command; the default is horizontal with relativeTo
// false.
struct DistributeConfig {
    DistributeMode distributeCmd = DistributeMode::horizontally;
    bool relativeTo = false;

    static constexpr auto jsonFields() {
        return std::tuple{json::field("distributeCmd", &DistributeConfig::distributeCmd),
                          json::field("relativeTo", &DistributeConfig::relativeTo)};
    }
    ORVANE_JSON_RECORD(DistributeConfig)
    bool operator==(const DistributeConfig&) const = default;
};

// Through DockMode's coding a top dock reads as {"dockShapeOrientation":{"top":{}}}.
struct DockShapeConfig {
    DockMode dockShapeOrientation = DockMode::left;

    static constexpr auto jsonFields() {
        return std::tuple{
            json::field("dockShapeOrientation", &DockShapeConfig::dockShapeOrientation)};
    }
    ORVANE_JSON_RECORD(DockShapeConfig)
    bool operator==(const DockShapeConfig&) const = default;
};

// Carries grouping and ungrouping too, since those are ZOrderMode cases.
struct ZOrderConfig {
    ZOrderMode zOrderMode = ZOrderMode::msoBringToFront;

    static constexpr auto jsonFields() {
        return std::tuple{json::field("zOrderMode", &ZOrderConfig::zOrderMode)};
    }
    ORVANE_JSON_RECORD(ZOrderConfig)
    bool operator==(const ZOrderConfig&) const = default;
};

struct ResizeConfig {
    PowerPointResizeMode resizeShapeMode = PowerPointResizeMode::width;

    static constexpr auto jsonFields() {
        return std::tuple{json::field("resizeShapeMode", &ResizeConfig::resizeShapeMode)};
    }
    ORVANE_JSON_RECORD(ResizeConfig)
    bool operator==(const ResizeConfig&) const = default;
};

struct ExchangeConfig {
    ExchangeMode exchangeKind = ExchangeMode::exchangePosition;

    static constexpr auto jsonFields() {
        return std::tuple{json::field("exchangeKind", &ExchangeConfig::exchangeKind)};
    }
    ORVANE_JSON_RECORD(ExchangeConfig)
    bool operator==(const ExchangeConfig&) const = default;
};

// A signed 64-bit count, so only whole degrees are carried and a negative value is possible.
struct RotateConfig {
    std::int64_t rotation = 0;  // degrees to add

    static constexpr auto jsonFields() {
        return std::tuple{json::field("rotation", &RotateConfig::rotation)};
    }
    ORVANE_JSON_RECORD(RotateConfig)
    bool operator==(const RotateConfig&) const = default;
};

struct FlipConfig {
    FlipMode msoFlipCmd = FlipMode::msoFlipHorizontal;

    static constexpr auto jsonFields() {
        return std::tuple{json::field("msoFlipCmd", &FlipConfig::msoFlipCmd)};
    }
    ORVANE_JSON_RECORD(FlipConfig)
    bool operator==(const FlipConfig&) const = default;
};

// Both members are optional, so a record may set the auto-size type, the word wrap, both or
// neither.
struct ShapeAutoSizeConfig {
    std::optional<MsoAutoSize> msoAutoSizeType;
    std::optional<bool> wordWrap;

    static constexpr auto jsonFields() {
        return std::tuple{json::field("msoAutoSizeType", &ShapeAutoSizeConfig::msoAutoSizeType),
                          json::field("wordWrap", &ShapeAutoSizeConfig::wordWrap)};
    }
    ORVANE_JSON_RECORD(ShapeAutoSizeConfig)
    bool operator==(const ShapeAutoSizeConfig&) const = default;
};

// Text-frame margins in points.
struct ShapeMarginsConfig {
    // Each side is optional, so one record may change some margins and leave the others unset.
    std::optional<double> left;
    std::optional<double> top;
    std::optional<double> right;
    std::optional<double> bottom;

    static constexpr auto jsonFields() {
        return std::tuple{json::field("left", &ShapeMarginsConfig::left),
                          json::field("top", &ShapeMarginsConfig::top),
                          json::field("right", &ShapeMarginsConfig::right),
                          json::field("bottom", &ShapeMarginsConfig::bottom)};
    }
    ORVANE_JSON_RECORD(ShapeMarginsConfig)
    bool operator==(const ShapeMarginsConfig&) const = default;
};

}  // namespace orvane
