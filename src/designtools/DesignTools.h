#pragma once

namespace orvane {

class AppDelegate;

// Gives the shell the design tools' window content.
void installDesignTools(AppDelegate& delegate);

}  // namespace orvane
