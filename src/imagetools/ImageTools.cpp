#include "imagetools/ImageTools.h"

#include "app/AppDelegate.h"
#include "app/BaseToolView.h"
#include "client/Client.h"
#include "imagetools/ExportImagePresentationView.h"
#include "imagetools/ExportImagePresentationViewModel.h"
#include "imagetools/ExportImagesView.h"
#include "imagetools/ExportImagesViewModel.h"

namespace orvane {

namespace {

TitleBar::HelpAction helpAction(AppDelegate& delegate) {
    return [&client = delegate.client()](const DocumentModel& document) {
        client.openDocument("/document", document);
    };
}

// The tool frame around a page; the view model lives as long as the frame, which the shell keeps
// for the life of the application.
template <class Model, class Page>
QWidget* exportToolRoot(AppDelegate& delegate) {
    auto* model = new Model();
    auto* frame =
        new BaseToolView(*model, new Page(*model, &delegate.rootViewModel()), helpAction(delegate));
    model->setParent(frame);
    return frame;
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
}

}  // namespace orvane
