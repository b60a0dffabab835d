#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "webbridge/BridgeAnswers.h"
#include "webbridge/Native.h"
#include "bridge/NativeBase.h"
#include "host/HostCommandRecords.h"
#include "host/HostResultRecords.h"
#include "host/PowerPoint.h"

namespace orvane {

namespace {

const PowerPoint& powerPoint() {
    return PowerPoint::shared();
}

// A result the operation could not get (its script failed or did not run) is answered without a
// body.
template <class Record>
void answerUnlessFailed(const BridgeCall& call, const std::optional<Record>& result) {
    call.answer(createResponse<Record>(result, 200, "ok"));
}

// Handlers with a params record; withConfig has decoded it.

void saveCopyAs(const BridgeCall& call, const SaveCopyASConfig& config) {
    powerPoint().saveCopyAs(config.fileName, config.fileFormat);
    answerDone(call);
}

void gotoSlide(const BridgeCall& call, const GotoSlideConfig& config) {
    powerPoint().gotoSlide(config.index);
    answerDone(call);
}

void setSelectionTexts(const BridgeCall& call, const SetSelectionTextConfig& config) {
    powerPoint().setSelectionTexts(config.text);
    answerDone(call);
}

// Only the path is passed: the flags mean nothing to PowerPoint.
void open(const BridgeCall& call, const OpenFileConfig& config) {
    powerPoint().open(config.filePath);
    answerDone(call);
}

void applyTemplate(const BridgeCall& call, const ApplyTemplateConfig& config) {
    powerPoint().applyTemplate(config.filePath);
    answerDone(call);
}

void getShape(const BridgeCall& call, const GetShapeConfig& config) {
    answerOptional(call, powerPoint().getShape(config));
}

void addTextBox(const BridgeCall& call, const AddTextBoxConfig& config) {
    answerOptional(call, powerPoint().addTextBox(config));
}

void deleteShape(const BridgeCall& call, const GetShapeConfig& config) {
    powerPoint().deleteShape(config);
    answerDone(call);
}

void setShapeName(const BridgeCall& call, const SetShapeNameConfig& config) {
    powerPoint().setShapeName(config);
    answerDone(call);
}

void getShapeName(const BridgeCall& call, const GetShapeConfig& config) {
    answerOk(call, ShapeNameResult{powerPoint().getShapeName(config)});
}

void getText(const BridgeCall& call, const GetShapeConfig& config) {
    answerOk(call, ShapeTextResult{powerPoint().getText(config)});
}

void setText(const BridgeCall& call, const SetShapeTextConfig& config) {
    powerPoint().setText(config);
    answerDone(call);
}

// Whether the picture went in is not reported to the page: it is answered alike.
void addPicture(const BridgeCall& call, const AddPictureConfig& config) {
    powerPoint().addPicture(config);
    answerDone(call);
}

// PowerPoint decides which shape the picture replaces (a selected one); the record's slide and
// shape are not passed.
void replacePicture(const BridgeCall& call, const ReplacePictureConfig& config) {
    powerPoint().replacePicture(config.path);
    answerDone(call);
}

// A slide named without its index names nothing here: no work and no answer.
void getShapes(const BridgeCall& call, const SlideConfig& config) {
    if (!config.index) {
        return;
    }
    answerUnlessFailed(call, powerPoint().getShapes(*config.index));
}

void addSlide(const BridgeCall& call, const AddSlideConfig& config) {
    answerOptional(call, powerPoint().addSlide(config));
}

void deleteSlide(const BridgeCall& call, const SlideConfig& config) {
    powerPoint().deleteSlide(config);
    answerDone(call);
}

void addShape(const BridgeCall& call, const AddShapeConfig& config) {
    answerOptional(call, powerPoint().addShape(config));
}

// Handlers that never look at the params.

void getSelectionType(const BridgeCall& call) {
    answerOk(call, SelectionTypeResult{powerPoint().getSelectionType()});
}

void getSelectionSlide(const BridgeCall& call) {
    answerUnlessFailed(call, powerPoint().getSelectionSlide());
}

void getSelectionShapes(const BridgeCall& call) {
    answerUnlessFailed(call, powerPoint().getSelectionShapes());
}

void getSelectionTexts(const BridgeCall& call) {
    answerOk(call, SelectionTextResult{powerPoint().getSelectionTexts()});
}

void getZoom(const BridgeCall& call) {
    answerOk(call, ViewZoomResult{powerPoint().getZoom()});
}

void getSlides(const BridgeCall& call) {
    answerUnlessFailed(call, powerPoint().getSlides());
}

void getSlide(const BridgeCall& call) {
    answerOptional(call, powerPoint().getSlide());
}

void getSlideSize(const BridgeCall& call) {
    const auto size = powerPoint().getSlideSize();
    answerOptional(
        call, size ? std::optional<ISize>(ISize{size->width(), size->height()}) : std::nullopt);
}

}  // namespace

// Reading and changing the open presentation. These always address PowerPoint, whichever host is
// chosen: with PowerPoint missing the operations give their defaults and the page is still
// answered.
MethodTable presentationMethods() {
    return {
        {"saveCopyAs", withConfig<SaveCopyASConfig>(saveCopyAs)},
        {"getSelectionType", getSelectionType},
        {"getSelectionSlide", getSelectionSlide},
        {"getSelectionShapes", getSelectionShapes},
        {"gotoSlide", withConfig<GotoSlideConfig>(gotoSlide)},
        {"getSelectionTexts", getSelectionTexts},
        {"setSelectionTexts", withConfig<SetSelectionTextConfig>(setSelectionTexts)},
        {"getZoom", getZoom},
        {"open", withConfig<OpenFileConfig>(open)},
        {"applyTemplate", withConfig<ApplyTemplateConfig>(applyTemplate)},
        {"getSlides", getSlides},
        {"getSlide", getSlide},
        {"getShape", withConfig<GetShapeConfig>(getShape)},
        {"addTextBox", withConfig<AddTextBoxConfig>(addTextBox)},
        {"deleteShape", withConfig<GetShapeConfig>(deleteShape)},
        {"setShapeName", withConfig<SetShapeNameConfig>(setShapeName)},
        {"getShapeName", withConfig<GetShapeConfig>(getShapeName)},
        {"getText", withConfig<GetShapeConfig>(getText)},
        {"setText", withConfig<SetShapeTextConfig>(setText)},
        {"addPicture", withConfig<AddPictureConfig>(addPicture)},
        {"replacePicture", withConfig<ReplacePictureConfig>(replacePicture)},
        {"getShapes", withConfig<SlideConfig>(getShapes)},
        {"addSlide", withConfig<AddSlideConfig>(addSlide)},
        {"getSlideSize", getSlideSize},
        {"deleteSlide", withConfig<SlideConfig>(deleteSlide)},
        {"addShape", withConfig<AddShapeConfig>(addShape)},
    };
}

}  // namespace orvane
