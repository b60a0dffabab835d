#include "imagetools/ImageTools.h"

#include "app/AppDelegate.h"
#include "app/BaseToolView.h"
#include "imagetools/ExportImagePresentationView.h"
#include "imagetools/ExportImagePresentationViewModel.h"
#include "imagetools/ExportImagesView.h"
#include "imagetools/ExportImagesViewModel.h"
#include "imagetools/JoinImagesView.h"
#include "imagetools/JoinImagesViewModel.h"

namespace orvane {

namespace {

// The tool frame around a page; the view model lives as long as the frame, which the shell keeps
// for the life of the application.
template <class Model, class Page>
QWidget* exportToolRoot(AppDelegate& delegate) {
    auto* model = new Model();
    auto* frame =
        new BaseToolView(*model, new Page(*model, &delegate.rootViewModel()), delegate.helpAction());
    model->setParent(frame);
    return frame;
}

// The join tool's window: a new view model, which starts loading the preview and enters the tool
// registry, and the page showing it (the page is its own tool frame), which keeps it.
QWidget* joinImagesRoot(AppDelegate& delegate) {
    auto* model = new JoinImagesViewModel;
    auto* page = new JoinImagesView(*model, &delegate.rootViewModel(), delegate.helpAction());
    model->setParent(page);
    return page;
}

}  // namespace

void installImageTools(AppDelegate& delegate) {
    delegate.setToolRootBuilder(ToolKind::exportImages, [](AppDelegate& shell, ToolKind) {
        return exportToolRoot<ExportImagesViewModel, ExportImagesView>(shell);
    });
    delegate.setToolRootBuilder(ToolKind::exportImagePresentation, [](AppDelegate& shell,
                                                                      ToolKind) {
        return exportToolRoot<ExportImagePresentationViewModel, ExportImagePresentationView>(shell);
    });
    delegate.setToolRootBuilder(ToolKind::joinImages,
                                [](AppDelegate& shell, ToolKind) { return joinImagesRoot(shell); });
}

}  // namespace orvane
