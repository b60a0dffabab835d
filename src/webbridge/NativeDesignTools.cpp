// The "designTools" namespace (also reached as "globals"): pages arrange the shapes selected in
// PowerPoint without the design tools window.
#include <functional>
#include <string>
#include <utility>

#include "bridge/NativeBase.h"
#include "host/DesignCommandRecords.h"
#include "host/PowerPoint.h"
#include "webbridge/BridgeAnswers.h"
#include "webbridge/Native.h"

namespace orvane {

namespace {

const PowerPoint& powerPoint() {
    return PowerPoint::shared();
}

// The handlers answer only that the request was handled: the operations report nothing, so a
// script that stopped early or failed is answered alike.

// A handler that needs its params record (see withConfig).
template <class Config>
MethodHandler handledWith(void (*work)(const Config&)) {
    return withConfig<Config>([work](const BridgeCall& call, const Config& config) {
        work(config);
        answerDone(call);
    });
}

// A handler whose operation checks that PowerPoint is ready first: the answer waits until the
// operation is done, after the check's alert when it asked.
template <class Config>
MethodHandler checkedWith(void (*work)(const Config&, std::function<void()> done)) {
    return withConfig<Config>([work](const BridgeCall& call, const Config& config) {
        work(config, [reply = call.reply()] { answerDone(reply); });
    });
}

// A handler that never looks at its params.
MethodHandler handled(void (*work)()) {
    return [work](const BridgeCall& call) {
        work();
        answerDone(call);
    };
}

void align(const AlignmentConfig& config) {
    powerPoint().align(config.alignmentCmd, config.relativeTo);
}

void distribute(const DistributeConfig& config) {
    powerPoint().distribute(config.distributeCmd, config.relativeTo);
}

void dockShape(const DockShapeConfig& config, std::function<void()> done) {
    powerPoint().dockShape(config.dockShapeOrientation, std::move(done));
}

void setMargins(const ShapeMarginsConfig& config) {
    powerPoint().setMargins(config);
}

// Pages never lock aspect ratios: every shape they resize or exchange is left unlocked.
void resize(const ResizeConfig& config) {
    powerPoint().resize(config.resizeShapeMode, false);
}

void exchange(const ExchangeConfig& config) {
    powerPoint().exchange(config.exchangeKind, false);
}

void flip(const FlipConfig& config, std::function<void()> done) {
    powerPoint().flip(config.msoFlipCmd, std::move(done));
}

void rotate(const RotateConfig& config, std::function<void()> done) {
    powerPoint().rotate(config.rotation, std::move(done));
}

void zOrder(const ZOrderConfig& config) {
    powerPoint().zOrder(config.zOrderMode);
}

void shapeAutoSize(const ShapeAutoSizeConfig& config) {
    powerPoint().shapeAutoSize(config);
}

void group() {
    powerPoint().group();
}

void ungroup() {
    powerPoint().ungroup();
}

void showOrHideShapes() {
    powerPoint().showOrHideShapes();
}

void clearText() {
    powerPoint().clearText();
}

}  // namespace

// Always PowerPoint, whichever host is chosen. Only rotate, flip and dockShape check that
// PowerPoint is ready (the page hears once their alert is answered); the others are declined by
// the script runner when it is not, and every handled request is answered the same.
MethodTable designToolsMethods() {
    return {
        {"align", handledWith<AlignmentConfig>(align)},
        {"distribute", handledWith<DistributeConfig>(distribute)},
        {"dockShape", checkedWith<DockShapeConfig>(dockShape)},
        {"setMargins", handledWith<ShapeMarginsConfig>(setMargins)},
        {"resize", handledWith<ResizeConfig>(resize)},
        {"exchange", handledWith<ExchangeConfig>(exchange)},
        {"flip", checkedWith<FlipConfig>(flip)},
        {"rotate", checkedWith<RotateConfig>(rotate)},
        {"group", handled(group)},
        {"ungroup", handled(ungroup)},
        {"zOrder", handledWith<ZOrderConfig>(zOrder)},
        {"showOrHideShapes", handled(showOrHideShapes)},
        {"shapeAutoSize", handledWith<ShapeAutoSizeConfig>(shapeAutoSize)},
        {"clearText", handled(clearText)},
    };
}

}  // namespace orvane
