/*
 * Plays clips through the page's Web Audio graph, each voice a buffer source and a gain feeding
 * one shared output. A voice has two halves under the same id: the nodes in
 * Module.brivoMixer.voices and the entry in voices_ that holds its clip and samples. Stop and
 * Update remove both together. Open must succeed before anything else here touches the mixer, and
 * while it is open a flag tells the decoder to leave its buffers in the page, where KeptSound ties
 * each to a PcmData.
 */
#include "backends/browser/web_audio_mixer.h"

#include <emscripten.h>

#include <algorithm>

#include "engine/log.h"

namespace brivo::web {
namespace {

bool stays_in_browser = false;

// The context, and a touch or key that may let it run: browsers start sound only from a
// gesture. It never runs while the app holds the sound paused.
EM_JS(int, brivo_mixer_open, (), {
  var Context = window.AudioContext || window.webkitAudioContext;
  if (!Context) return 0;
  var m = Module.brivoMixer = { ctx: null, out: null, voices: {}, next: 1, paused: false };
  try {
    // Sounds here are music and answers to touches, not a game's sync: the larger output
    // buffer wakes the audio thread less often.
    m.ctx = new Context({ latencyHint: "playback" });
  } catch (e) {
    return 0;
  }
  m.out = m.ctx.createGain();
  m.out.connect(m.ctx.destination);
  var wake = function() {
    // The check of m.paused keeps a touch from undoing SetPaused(true).
    if (!m.paused && m.ctx.state === "suspended") m.ctx.resume().catch(function() {});
  };
  ["touchstart", "touchend", "mousedown", "mouseup", "keydown"].forEach(function(type) {
    // Listens in the capture phase, so an element's handler that stops the event does not hide it
    // from here.
    document.addEventListener(type, wake, true);
  });
  wake();
  return 1;
});

EM_JS(void, brivo_mixer_close, (), {
  var m = Module.brivoMixer;
  if (!m) return;
  for (var id in m.voices) if (m.voices[id].src) { m.voices[id].src.onended = null; m.voices[id].src.stop(); }
  m.ctx.close();
  Module.brivoMixer = null;
});

// A voice of buffer `handle` (Module.brivoSounds), or of the samples at `pcm` (interleaved)
// when handle is 0; its id.
EM_JS(int, brivo_mixer_play, (int handle, const float* pcm, int frames, int channels, int rate, float volume, int loop), {
  var m = Module.brivoMixer;
  var buffer = handle ? Module.brivoSounds.bufs[handle] : null;
  if (!handle && frames > 0) {
    buffer = m.ctx.createBuffer(channels, frames, rate);
    for (var c = 0; c < channels; c++) {
      var d = buffer.getChannelData(c);
      // Shifting the byte address by 2 gives the float's index in HEAPF32. With pcm at 4096 and
      // two channels, frame 3 of channel 1 is read at 1024 + 3 * 2 + 1 = 1031.
      for (var i = 0; i < frames; i++) d[i] = HEAPF32[(pcm >> 2) + i * channels + c];
    }
  }
  var v = { src: null, gain: null, loop: !!loop, ended: false };
  var id = m.next++;
  m.voices[id] = v;
  if (!buffer || buffer.length === 0) {
    v.ended = !loop;  // a looping empty clip "plays" silence
    // This voice has neither source nor gain, which is why stop, close and volume look for them
    // before use.
    return id;
  }
  v.gain = m.ctx.createGain();
  v.gain.gain.value = volume;
  v.gain.connect(m.out);
  v.src = m.ctx.createBufferSource();
  v.src.buffer = buffer;
  v.src.loop = !!loop;
  v.src.onended = function() { v.ended = true; };
  v.src.connect(v.gain);
  v.src.start();
  return id;
});

// The end handler is taken off first, as stop() would otherwise still fire it for a voice that is
// gone. An unknown id does nothing.
EM_JS(void, brivo_mixer_stop, (int id), {
  var m = Module.brivoMixer;
  var v = m.voices[id];
  if (!v) return;
  delete m.voices[id];
  if (!v.src) return;
  v.src.onended = null;
  v.src.stop();
  v.src.disconnect();
  v.gain.disconnect();
});

// A suspended context brings no source to its end, so a paused voice still counts as playing.
EM_JS(int, brivo_mixer_playing, (int id), {
  var v = Module.brivoMixer.voices[id];
  return v && !v.ended ? 1 : 0;
});

EM_JS(void, brivo_mixer_volume, (int id, float volume), {
  var v = Module.brivoMixer.voices[id];
  if (v && v.gain) v.gain.gain.value = volume;
});

EM_JS(void, brivo_mixer_pause, (int paused), {
  var m = Module.brivoMixer;
  m.paused = !!paused;
  if (paused) m.ctx.suspend().catch(function() {});
  else if (m.ctx.state === "suspended") m.ctx.resume().catch(function() {});
});

// Drops the page's own entry for the buffer; a source node made from it holds its own reference.
EM_JS(void, brivo_sound_release, (int handle), {
  if (Module.brivoSounds) delete Module.brivoSounds.bufs[handle];
});

}  // namespace

std::unique_ptr<WebAudioMixer> WebAudioMixer::Open() {
  if (!brivo_mixer_open()) {
    Log::Info("Audio device could not be opened: the page has no audio context; playing silently");
    return nullptr;
  }
  stays_in_browser = true;
  return std::unique_ptr<WebAudioMixer>(new WebAudioMixer());
}

// Clearing the flag sends the sounds decoded from now on into the app's memory again.
WebAudioMixer::~WebAudioMixer() {
  brivo_mixer_close();
  stays_in_browser = false;
}

int WebAudioMixer::Play(const std::shared_ptr<AudioClip>& clip, float volume, bool loop) {
  if (!clip || clip->released()) return 0;
  std::shared_ptr<const PcmData> pcm = clip->SharedPcm();
  if (!pcm) return 0;
  // 96000 samples in 2 channels are 48000 frames. A sound kept in the page has no samples here, so
  // frames is 0 and its handle picks the buffer instead. The ids start at 1, which leaves 0 to
  // mean that nothing was played.
  const int frames = pcm->channels > 0 ? static_cast<int>(pcm->samples.size() / static_cast<size_t>(pcm->channels)) : 0;
  const int id = brivo_mixer_play(pcm->outside, pcm->samples.data(), frames, pcm->channels, pcm->sample_rate,
                                  std::max(0.0f, volume), loop ? 1 : 0);
  voices_.push_back({id, clip, std::move(pcm)});
  return id;
}

void WebAudioMixer::Stop(int voice) {
  auto it = std::find_if(voices_.begin(), voices_.end(), [voice](const Voice& v) { return v.id == voice; });
  if (it == voices_.end()) return;
  brivo_mixer_stop(voice);
  voices_.erase(it);
}

bool WebAudioMixer::IsPlaying(int voice) const {
  const bool kept = std::any_of(voices_.begin(), voices_.end(), [voice](const Voice& v) { return v.id == voice; });
  return kept && brivo_mixer_playing(voice);
}

void WebAudioMixer::SetVolume(int voice, float volume) { brivo_mixer_volume(voice, std::max(0.0f, volume)); }

void WebAudioMixer::SetPaused(bool paused) {
  paused_ = paused;
  brivo_mixer_pause(paused ? 1 : 0);
}

// A voice that ended by itself keeps its samples and its page entry until this runs or Stop is
// called, so this has to be called regularly.
void WebAudioMixer::Update() {
  for (auto it = voices_.begin(); it != voices_.end();) {
    // A released clip's sound ends with its pack.
    if (!brivo_mixer_playing(it->id) || (it->clip && it->clip->released())) {
      brivo_mixer_stop(it->id);
      it = voices_.erase(it);
    } else {
      ++it;
    }
  }
}

bool DecodedSoundStaysInBrowser() { return stays_in_browser; }

// The deleter gives up the page's buffer when the last owner lets go, be it a clip or a voice. It
// reads the handle before the delete and needs no open mixer, so a sound may outlive the mixer it
// was decoded for.
std::shared_ptr<PcmData> KeptSound(int handle, int rate, int channels, size_t frames) {
  auto pcm = std::shared_ptr<PcmData>(new PcmData(), [](PcmData* p) {
    brivo_sound_release(p->outside);
    delete p;
  });
  pcm->sample_rate = rate;
  pcm->channels = channels;
  pcm->outside = handle;
  pcm->outside_frames = frames;
  return pcm;
}

}  // namespace brivo::web
