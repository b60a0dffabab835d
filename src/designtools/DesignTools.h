#pragma once

#include "app/TitleBar.h"
#include "platform/SerialBackgroundQueue.h"

class QWidget;

namespace orvane {

class AppDelegate;
class DesignToolsView;
class HomeViewModel;

// The content of the design tools window: a new DesignToolsViewModel, entered into the tool
// registry (replacing an earlier entry), shown by a new page over the root view model. The page
// owns the view model. GUI thread only.
DesignToolsView* designToolsWindowContent(HomeViewModel& root, TitleBar::HelpAction help);

// Gives the shell the design tools' window content.
void installDesignTools(AppDelegate& delegate);

// The queue of the design tools' alignment and size buttons, made on first use, never destroyed.
platform::SerialBackgroundQueue& designToolsQueue();

}  // namespace orvane
