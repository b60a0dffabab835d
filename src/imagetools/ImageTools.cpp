#include "imagetools/ImageTools.h"

#include "app/AppDelegate.h"
#include "client/Client.h"
#include "imagetools/JoinImagesView.h"
#include "imagetools/JoinImagesViewModel.h"

namespace orvane {

namespace {

// The join tool's window: a new view model, which starts loading the preview and enters the tool
// registry, and the page showing it, which keeps it.
QWidget* joinImagesRoot(AppDelegate& delegate) {
    auto* model = new JoinImagesViewModel;
    auto* page = new JoinImagesView(*model, &delegate.rootViewModel(),
                                    [&client = delegate.client()](const DocumentModel& document) {
                                        client.openDocument("/document", document);
                                    });
    model->setParent(page);
    return page;
}

}  // namespace

void installImageTools(AppDelegate& delegate) {
    delegate.setToolRootBuilder(ToolKind::joinImages,
                                [](AppDelegate& shell, ToolKind) { return joinImagesRoot(shell); });
}

}  // namespace orvane
