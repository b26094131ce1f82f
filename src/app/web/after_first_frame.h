#pragma once
// What the browser's start leaves until its first frame is on show (the packs kept in the
// browser's storage, the later resources): the child sees the home screen sooner.
#include <functional>

namespace brivo::web {

// A step is called after every frame shown, the first one included, until it returns true.
void AfterFirstFrame(std::function<bool()> step);

// Called once each frame has been handed to the page.
void FrameShown();

}  // namespace brivo::web
