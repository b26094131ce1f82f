#pragma once
// Video players in the browser: each clip plays in a <video> element of its own, fed from
// the clip's bytes through a Blob address (the browser's decoder, in hardware where the
// device has one). The element plays the sound too; its pictures reach the texture that
// draws them without passing through the heap (where the browser cannot, through a canvas).
namespace brivo::web {

void InstallBrowserVideo();

}  // namespace brivo::web
