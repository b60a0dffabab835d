#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include <QObject>

#include "host/SlideRangeKind.h"

namespace orvane {

// The four values of a tool view model that the slide range selector reads and writes: the kind
// of range, whether hidden slides count, the slide numbers, and whether the range is valid (the
// tools' Export button is enabled exactly while it is).
struct SlideRangeBinding {
    std::function<SlideRangeKind()> selectedRangeMode;
    std::function<void(SlideRangeKind)> setSelectedRangeMode;
    std::function<bool()> includeHiddenSlides;
    std::function<void(bool)> setIncludeHiddenSlides;
    std::function<std::vector<std::int64_t>()> slideRange;
    std::function<void(std::vector<std::int64_t>)> setSlideRange;
    std::function<bool()> isSlideRangeValid;
    std::function<void(bool)> setIsSlideRangeValid;
    // Runs `changed` on `context`'s thread after any of the four values changed, for as long as
    // both the model and `context` live.
    std::function<void(QObject* context, std::function<void()> changed)> observe;

    // A tool view model's values under the names the three image tools share: the accessors
    // selectedRangeMode, includeHiddenSlides, slideRange and isExportButtonEnabled (the validity),
    // their setters (setSelectedRangeMode, ...) and their change signals (...Changed). The model
    // must outlive every use of the binding.
    template <class Model>
    static SlideRangeBinding of(Model& model);
};

template <class Model>
SlideRangeBinding SlideRangeBinding::of(Model& model) {
    SlideRangeBinding binding;
    binding.selectedRangeMode = [&model] { return model.selectedRangeMode(); };
    binding.setSelectedRangeMode = [&model](SlideRangeKind kind) {
        model.setSelectedRangeMode(kind);
    };
    binding.includeHiddenSlides = [&model] { return model.includeHiddenSlides(); };
    binding.setIncludeHiddenSlides = [&model](bool value) { model.setIncludeHiddenSlides(value); };
    binding.slideRange = [&model] { return model.slideRange(); };
    binding.setSlideRange = [&model](std::vector<std::int64_t> value) {
        model.setSlideRange(std::move(value));
    };
    binding.isSlideRangeValid = [&model] { return model.isExportButtonEnabled(); };
    binding.setIsSlideRangeValid = [&model](bool value) { model.setIsExportButtonEnabled(value); };
    binding.observe = [&model](QObject* context, std::function<void()> changed) {
        QObject::connect(&model, &Model::selectedRangeModeChanged, context,
                         [changed] { changed(); });
        QObject::connect(&model, &Model::includeHiddenSlidesChanged, context,
                         [changed] { changed(); });
        QObject::connect(&model, &Model::slideRangeChanged, context, [changed] { changed(); });
        QObject::connect(&model, &Model::isExportButtonEnabledChanged, context,
                         [changed] { changed(); });
    };
    return binding;
}

}  // namespace orvane
