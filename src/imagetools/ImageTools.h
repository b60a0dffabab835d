#pragma once

namespace orvane {

class AppDelegate;

// Gives the shell the pages of the three slide image tools.
void installImageTools(AppDelegate& delegate);

}  // namespace orvane
