/*
 * Gives access to the current engine's mixer, implements a mixer that makes no sound but logs what
 * it is asked to play, and the component that plays a clip through a mixer. The recording mixer
 * works out a voice's age from the clock and the pauses it has sat through, so ends are noticed by
 * comparison with the clip length. A source remembers one voice id, with 0 for none, and stops
 * that voice before starting another.
 */
#include "engine/audio.h"

#include "engine/clock.h"
#include "engine/engine_context.h"
#include "engine/engine_service.h"
#include "engine/log.h"

namespace brivo {
namespace {
std::unique_ptr<AudioMixer>& MixerSlot() {
  return EngineContext::Current().mixer;
}
}  // namespace

AudioMixer& Mixer() { return *MixerSlot(); }
// Destroys the mixer held before, so a reference taken earlier from Mixer() must not be kept
// across this call.
void SetMixer(std::unique_ptr<AudioMixer> m) { MixerSlot() = std::move(m); }

// paused_total holds finished pauses only; during a pause the clock reading is frozen at
// paused_at_ instead. Started at 2, paused at 5, resumed at 9: at 10 the voice has played 10 - 2 -
// 4 = 4 seconds.
double RecordingMixer::PlayedTime(const Voice& v) const {
  double now = paused_ ? paused_at_ : clock_.NowSeconds();
  return now - v.start - v.paused_total;
}

int RecordingMixer::Play(const std::shared_ptr<AudioClip>& clip, float volume, bool loop) {
  if (!clip || clip->released()) return 0;
  int id = next_++;
  voices_.push_back({id, clip, loop, clock_.NowSeconds()});
  records_.push_back({clock_.NowSeconds(), "play", clip->key(), id, volume});
  return id;
}

void RecordingMixer::Stop(int voice) {
  for (auto it = voices_.begin(); it != voices_.end(); ++it)
    if (it->id == voice) {
      records_.push_back({clock_.NowSeconds(), "stop", it->clip->key(), voice});
      voices_.erase(it);
      return;
    }
}

bool RecordingMixer::IsPlaying(int voice) const {
  for (auto& v : voices_)
    if (v.id == voice) return v.loop || PlayedTime(v) < v.clip->length();
  return false;
}

void RecordingMixer::SetPaused(bool paused) {
  // A repeated pause would move paused_at_, and a repeated resume would add the same pause to each
  // voice twice.
  if (paused == paused_) return;
  double now = clock_.NowSeconds();
  if (paused) {
    paused_at_ = now;
  } else {
    for (auto& v : voices_) v.paused_total += now - paused_at_;
  }
  paused_ = paused;
  records_.push_back({now, paused ? "pause" : "resume", "", 0});
}

void RecordingMixer::Update() {
  std::erase_if(voices_, [this](const Voice& v) {
    // Until this runs, a voice past its length stays in the list though IsPlaying already says
    // false. Looping voices leave only through Stop.
    bool ended = !v.loop && PlayedTime(v) >= v.clip->length();
    if (ended) records_.push_back({clock_.NowSeconds(), "end", v.clip->key(), v.id});
    return ended;
  });
}

std::vector<std::string> RecordingMixer::Played() const {
  std::vector<std::string> out;
  for (auto& r : records_)
    if (r.action == "play") out.push_back(r.clip);
  return out;
}

// voice_ is left at 0: with a copied id, the copy's destructor would stop the original's sound.
AudioSource::AudioSource(const AudioSource& o)
    : ComponentOf(o), clip(o.clip), volume(o.volume), loop(o.loop), playOnAwake(o.playOnAwake), music(o.music) {}

AudioMixer& AudioSource::mixer() const { return *engine().mixer; }

AudioSource::~AudioSource() {
  if (voice_) mixer().Stop(voice_);
}

void AudioSource::Awake() {
  if (playOnAwake) Play();
}

void AudioSource::Play() {
  // Stops before looking at the clip, so Play with no clip still silences the source.
  if (voice_) mixer().Stop(voice_);
  voice_ = 0;
  if (!clip) return;
  const AudioGains& g = AudioGains::Get();
  // The gain is multiplied in once, at the start: volume 0.5 with a gain of 0.4 asks for 0.2.
  voice_ = mixer().Play(clip, volume * (music ? g.music : g.voice), loop);
}

AudioGains& AudioGains::Get() { return CurrentService<AudioGains>(); }

void AudioSource::Stop() {
  if (voice_) mixer().Stop(voice_);
  voice_ = 0;
}

bool AudioSource::isPlaying() const { return voice_ && mixer().IsPlaying(voice_); }

}  // namespace brivo
