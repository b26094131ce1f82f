#pragma once
// Where on the canvas a touch asks for full screen: the play button, while it can be
// touched. The page's own script asks from inside the touch's handler (browsers grant full
// screen only there, before the app sees the touch at its next frame).
namespace brivo::web {

// Tells the page the button's rectangle (or that there is none) when it changed.
void ReportFullscreenArea();

}  // namespace brivo::web
