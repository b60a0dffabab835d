#pragma once

#include <memory>

class QWebEngineProfile;

namespace orvane {

// The web engine profile that every page of the application runs in: the library's, the browser
// windows', the service client's page-less one and the developer tools. What pages keep (cookies
// with an expiry, local storage, IndexedDB) stays from one run to the next, in a folder private to
// the user under the data folder; the HTTP cache lies in one under the caches folder
// ($XDG_CACHE_HOME/orvane/Pages). Cookies without an expiry end with the run, as in any browser.
//
// The engine writes into the storage folder as soon as the profile exists, so the folder is the
// engine's own place for the profile ($XDG_DATA_HOME/<application name>/QtWebEngine/Pages), made
// private before the profile is. Where no private storage folder can be had (a link, a file,
// someone else's folder or one others may change, in its place or on the way), pages keep nothing
// past the run; where no private cache folder can be had, the cache stays in memory. Each is
// logged once, when the profile is made, and the engine is given no path into such a folder:
// another user's link in it would have the engine write through it.
// Main thread only.
class PageProfile {
public:
    // The one profile, made on first use (after the Qt application object) and deleted when the
    // Qt application object goes, before the web engine itself is shut down: every page must be
    // gone by then. Deleting it is what writes the last of the pages' storage to disk, which the
    // end of the program waits for (10 s at most).
    static QWebEngineProfile* shared();

    // A new profile set up as the shared one is, from the folders as they are now; for tests.
    static std::unique_ptr<QWebEngineProfile> make();

    // The profile's name, which is also the name of its storage folder.
    static constexpr const char* kName = "Pages";
};

}  // namespace orvane
