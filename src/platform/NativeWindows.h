#pragma once

#include <QWindow>

// What the window manager reads of the program's native windows, written where Qt writes it only
// as a window is shown.
namespace orvane::platform {

// Names `owner` in the X11 window `window` as the window it is transient for. A window manager
// forgets the relation once the owner goes off screen (withdrawn, or made again as another native
// window) and learns it again only from a change of this property. Does nothing on other
// platforms, or when either id is null. GUI thread only.
void setTransientForOnDisplay(WId window, WId owner);

}  // namespace orvane::platform
