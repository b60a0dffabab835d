/*
 * Wires the design tools window into the shell: the registered builder makes each window's page
 * through designToolsWindowContent, and the alignment buttons share one serial background queue.
 */
#include "designtools/DesignTools.h"

#include "app/AppDelegate.h"
#include "app/ToolRegistry.h"
#include "client/Client.h"
#include "designtools/DesignToolsView.h"
#include "designtools/DesignToolsViewModel.h"

namespace orvane {

DesignToolsView* designToolsWindowContent(HomeViewModel& root, TitleBar::HelpAction help) {
    auto* model = new DesignToolsViewModel;
    auto* view = new DesignToolsView(*model, root, std::move(help));
    // Parenting to the view hands it the view model, so the model goes with the page.
    model->setParent(view);
    toolRegistry().enter(*model);
    return view;
}

void installDesignTools(AppDelegate& delegate) {
    delegate.setToolRootBuilder(ToolKind::designTools, [](AppDelegate& shell, ToolKind) {
        return designToolsWindowContent(shell.rootViewModel(), shell.helpAction());
    });
}

platform::SerialBackgroundQueue& designToolsQueue() {
    // Leaked on purpose: work may still be draining when static objects are torn down.
    static auto* queue = new platform::SerialBackgroundQueue;
    return *queue;
}

}  // namespace orvane
