#pragma once
// The corner's progress file in the browser: a download through a Blob link, and a hidden
// file chooser whose file the corner picks up at a later frame.
namespace brivo::web {

void InstallProgressFileAccess();

}  // namespace brivo::web
