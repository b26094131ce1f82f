#pragma once
// Sound clips in the browser: decoded by the browser's own decoder (Web Audio's
// decodeAudioData, awaited through Asyncify), so Opus, Vorbis and WAV need no library here.
namespace brivo::web {

void InstallBrowserAudioDecoder();

}  // namespace brivo::web
