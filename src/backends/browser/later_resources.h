#pragma once
// The built-in resources the first screens do not read come as a second package
// (resources.data, unpacked by emscripten's resources.js), so the home screen is drawn
// before they have arrived.
namespace brivo::web {

// Starts fetching the package (again and again until it arrives, offline from the worker).
void FetchLaterResources();

// True once the package's files are in the file system. Unpacks it when it has arrived:
// call it only after the first frame has been drawn, which it would otherwise hold up.
bool LaterResourcesIn();

// Shows or hides the page's waiting ring: a screen touched into is waiting for the package.
void ShowWaiting(bool waiting);

}  // namespace brivo::web
