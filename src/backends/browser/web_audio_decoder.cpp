#include "backends/browser/web_audio_decoder.h"

#include <emscripten.h>

#include <memory>
#include <string>

#include "engine/assets.h"
#include "engine/log.h"
#include "backends/browser/web_audio_mixer.h"

namespace brivo::web {
namespace {

// The rate the mixer plays at: decodeAudioData resamples to its context's rate, so the
// mixer has nothing left to resample.
constexpr int kDecodeRate = 48000;

// Decodes the bytes into Module.brivoPcm (one Float32Array a channel); returns its frames,
// or -1 with Module.brivoAudioError. An offline context decodes without a gesture and is never
// started; the one made is kept.
EM_ASYNC_JS(int, brivo_decode_audio, (const char* data, int size, int rate), {
  Module.brivoPcm = null;
  var started = performance.now();
  try {
    var Offline = window.OfflineAudioContext || window.webkitOfflineAudioContext;
    if (!Offline) throw new Error("no OfflineAudioContext");
    if (!Module.brivoDecodeContext) Module.brivoDecodeContext = new Offline(1, 1, rate);
    // decodeAudioData takes the buffer over: it gets a copy, not the heap.
    var bytes = HEAPU8.slice(data, data + size).buffer;
    var buffer = await new Promise(function(resolve, reject) {
      var p = Module.brivoDecodeContext.decodeAudioData(bytes, resolve, reject);
      if (p && p.catch) p.catch(reject);
    });
    var channels = [];
    for (var c = 0; c < buffer.numberOfChannels; c++) channels.push(buffer.getChannelData(c));
    Module.brivoPcm = { buffer: buffer, rate: buffer.sampleRate, channels: channels, ms: performance.now() - started };
    return buffer.length;
  } catch (e) {
    Module.brivoAudioError = String((e && e.message) || e || "decoding failed");
    return -1;
  }
});

EM_JS(int, brivo_decoded_rate, (), { return Module.brivoPcm.rate; });
EM_JS(int, brivo_decoded_channels, (), { return Module.brivoPcm.channels.length; });

// Interleaves the decoded channels into out (frames x channels floats), then lets them go.
EM_JS(void, brivo_take_decoded, (float* out, int frames), {
  var ch = Module.brivoPcm.channels;
  var n = ch.length;
  var base = out >> 2;
  if (n == 1) HEAPF32.set(ch[0].subarray(0, frames), base);
  else for (var c = 0; c < n; c++) {
    var src = ch[c];
    for (var i = 0; i < frames; i++) HEAPF32[base + i * n + c] = src[i];
  }
  Module.brivoPcm = null;
});

// Keeps the decoded buffer in the page for the browser's mixer; its handle.
EM_JS(int, brivo_keep_decoded, (), {
  var s = Module.brivoSounds || (Module.brivoSounds = { next: 1, bufs: {} });
  var id = s.next++;
  s.bufs[id] = Module.brivoPcm.buffer;
  Module.brivoPcm = null;
  return id;
});

// What the browser tests read: clips decoded, their frames, the slowest decoding (ms, with
// its frames), and clips that failed.
EM_JS(void, brivo_count_decoded, (int frames), {
  var a = Module.brivoAudio || (Module.brivoAudio = { decoded: 0, frames: 0, failed: 0, slowestMs: 0, slowestFrames: 0 });
  if (frames <= 0) { a.failed++; return; }
  a.decoded++;
  a.frames += frames;
  var ms = Module.brivoPcm ? Module.brivoPcm.ms : 0;
  if (ms > a.slowestMs) { a.slowestMs = ms; a.slowestFrames = frames; }
});

EM_JS(int, brivo_decode_error, (char* out, int max), {
  var b = new TextEncoder().encode(Module.brivoAudioError || "");
  var n = Math.min(b.length, max);
  HEAPU8.set(b.subarray(0, n), out);
  return n;
});

std::string DecodeError() {
  std::string s(256, '\0');
  s.resize(static_cast<size_t>(brivo_decode_error(s.data(), static_cast<int>(s.size()))));
  return s;
}

std::shared_ptr<PcmData> Decode(const std::string& bytes) {
  if (bytes.empty()) return nullptr;
  const int frames = brivo_decode_audio(bytes.data(), static_cast<int>(bytes.size()), kDecodeRate);
  if (frames < 0) {
    Log::Warn("Audio could not be decoded: ", DecodeError());
    brivo_count_decoded(0);
    return nullptr;
  }
  auto pcm = std::make_shared<PcmData>();
  pcm->sample_rate = brivo_decoded_rate();
  pcm->channels = brivo_decoded_channels();
  if (frames == 0 || pcm->channels <= 0 || pcm->sample_rate <= 0) {
    brivo_take_decoded(nullptr, 0);
    Log::Warn("Audio could not be decoded: the clip holds no sound");
    brivo_count_decoded(0);
    return nullptr;
  }
  brivo_count_decoded(frames);
  if (DecodedSoundStaysInBrowser())
    return KeptSound(brivo_keep_decoded(), pcm->sample_rate, pcm->channels, static_cast<size_t>(frames));
  pcm->samples.resize(static_cast<size_t>(frames) * pcm->channels);
  brivo_take_decoded(pcm->samples.data(), frames);
  return pcm;
}

}  // namespace

void InstallBrowserAudioDecoder() { Decoders().audio = Decode; }

}  // namespace brivo::web
