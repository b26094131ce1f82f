/*
 * Mixes voices into 48 kHz stereo float, each voice being either decoded PCM held whole or a pull
 * function that delivers samples on request. The same mixing code is driven by SDL's callback, by
 * the engine clock when there is no device, or by direct calls. The mutex guards the voice table
 * and the mix state, while the device is started and stopped outside it. Public calls first catch
 * up with the engine clock, so that a change takes effect at the present moment. Ended clips are
 * only marked while mixing; the per-frame update removes them and pauses the device once no voice
 * is left.
 */
#include "backends/sdl/sdl_mixer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/clock.h"
#include "engine/log.h"

namespace brivo::sdl {
namespace {
constexpr size_t kChunkFrames = 2048;

}  // namespace

SdlMixer::SdlMixer(const Clock& clock, Clocking clocking) : clock_(clock), clocking_(clocking) {
  // Sized once for the largest request a pull gets (2048 frames, 4096 floats), so mixing never
  // allocates on the audio thread.
  scratch_.resize(kChunkFrames * kChannels);
  clock_frames_ = EngineFrames();
}

int64_t SdlMixer::EngineFrames() const { return std::llround(clock_.NowSeconds() * kRate); }

std::unique_ptr<SdlMixer> SdlMixer::Open(const Clock& clock) {
  auto mixer = Later(clock);
  mixer->OpenDevice();
  return mixer;
}

std::unique_ptr<SdlMixer> SdlMixer::Later(const Clock& clock) {
  return std::make_unique<SdlMixer>(clock, Clocking::Device);
}

void SdlMixer::OpenDevice() {
  // A mixer on the engine clock or driven by hand never opens a device.
  if (device_tried_ || clocking_ != Clocking::Device) return;
  device_tried_ = true;
  auto silent = [this] {
    Log::Info("Audio device could not be opened: ", SDL_GetError(), "; playing silently");
    std::lock_guard<std::mutex> lock(m_);
    // Without this the first catch-up would skip the waiting time: made at 1 s and failing at 3 s,
    // it would run the voices 96000 frames ahead at once.
    clock_frames_ = EngineFrames();  // what waited starts now, silently
    clocking_ = Clocking::EngineClock;
  };
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return silent();
  SDL_AudioSpec want{}, have{};
  want.freq = kRate;
  want.format = AUDIO_F32SYS;
  want.channels = kChannels;
  want.samples = 1024;
  want.callback = &SdlMixer::Callback;
  want.userdata = this;
  // No allowed changes: SDL converts to whatever the hardware takes.
  SDL_AudioDeviceID dev = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (dev == 0) {
    // Logged before the subsystem is closed, while SDL_GetError still holds the reason for the
    // failure.
    silent();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  device_ = dev;  // opened paused: a voice kept starts it
  // Voices added before now found no device to start, so the device is started here on their
  // behalf.
  RunDevice(VoiceCount() > 0);
}

SdlMixer::~SdlMixer() {
  if (device_) {
    SDL_CloseAudioDevice(device_);  // waits for a running callback
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
}

void SdlMixer::Callback(void* self, unsigned char* stream, int len) {
  auto* m = static_cast<SdlMixer*>(self);
  // len is in bytes and a stereo float frame takes 8, so 8192 bytes are 1024 frames.
  m->Mix(reinterpret_cast<float*>(stream), static_cast<size_t>(len) / (sizeof(float) * kChannels));
}

void SdlMixer::Mix(float* out, size_t frames) {
  std::lock_guard<std::mutex> lock(m_);
  MixLocked(out, frames);
}

// The caller holds m_. Voices are added onto a zeroed buffer, and the sum is clamped only at the
// end.
void SdlMixer::MixLocked(float* out, size_t frames) {
  std::fill(out, out + frames * kChannels, 0.0f);
  // The buffer is already silent, and no voice moves on, so each resumes where it stood.
  if (paused_) return;
  for (Voice& v : voices_) {
    if (v.finished) continue;
    if (v.pull) {
      size_t done = 0;
      while (done < frames) {
        // Long requests are split to fit scratch_: 5000 frames become 2048, 2048 and 904.
        size_t want = std::min(frames - done, kChunkFrames);
        // The outer min keeps a pull that reports more than it was asked for from sending the loop
        // past the end of scratch_.
        size_t got = std::min(v.pull(scratch_.data(), want), want);
        float* o = out + done * kChannels;
        for (size_t i = 0; i < got * kChannels; i++) o[i] += scratch_[i] * v.volume;
        v.delivered += got;
        done += got;
        if (got < want) break;  // underrun: the rest stays silent
      }
      // A stream is never marked finished, however little it delivers; it stays until it is
      // stopped or its clip is released.
      continue;
    }
    const PcmData& d = *v.pcm;
    int ch = d.channels;
    size_t total = ch > 0 ? d.samples.size() / static_cast<size_t>(ch) : 0;
    if (total == 0) {
      if (!v.loop) v.finished = true;  // a looping empty clip "plays" silence
      continue;
    }
    const float* s = d.samples.data();
    // Clip frames to advance per output frame: a 24000 Hz clip gives 0.5, so each of its frames
    // spans two output frames. A rate of zero or less is played as 48 kHz.
    double step = d.sample_rate > 0 ? static_cast<double>(d.sample_rate) / kRate : 1.0;
    bool exact = step == 1.0;
    for (size_t i = 0; i < frames; i++) {
      if (v.pos >= static_cast<double>(total)) {
        if (!v.loop) break;
        // fmod keeps the fraction across the seam: with 100 frames, position 100.25 becomes 0.25.
        v.pos = std::fmod(v.pos, static_cast<double>(total));
      }
      size_t i0 = static_cast<size_t>(v.pos);
      float l, r;
      if (exact) {
        l = s[i0 * ch];
        // Mono goes to both sides; of more than two channels only the first two are heard.
        r = ch > 1 ? s[i0 * ch + 1] : l;
      } else {
        // Linear interpolation between neighbouring frames for other sample rates.
        size_t i1 = i0 + 1 < total ? i0 + 1 : (v.loop ? 0 : i0);
        // At position 3.5 this is 0.5, halfway between frames 3 and 4. On the last frame the
        // neighbour is frame 0 for a loop, otherwise the frame itself.
        float f = static_cast<float>(v.pos - static_cast<double>(i0));
        float l0 = s[i0 * ch], l1 = s[i1 * ch];
        float r0 = ch > 1 ? s[i0 * ch + 1] : l0, r1 = ch > 1 ? s[i1 * ch + 1] : l1;
        l = l0 + (l1 - l0) * f;
        r = r0 + (r1 - r0) * f;
      }
      out[i * 2] += l * v.volume;
      out[i * 2 + 1] += r * v.volume;
      v.pos += step;
    }
    if (!v.loop && v.pos >= static_cast<double>(total)) v.finished = true;
  }
  // Two voices that add up to 1.6 are cut to 1.0 here.
  for (size_t i = 0; i < frames * kChannels; i++) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

void SdlMixer::CatchUp() {
  if (clocking_ != Clocking::EngineClock) return;
  int64_t target = EngineFrames();
  std::lock_guard<std::mutex> lock(m_);
  // With no voices the idle time is skipped rather than mixed, so a voice added next starts from
  // its beginning.
  if (target <= clock_frames_ || voices_.empty()) {
    clock_frames_ = target;  // also after the clock was reset
    return;
  }
  std::vector<float> sink(kChunkFrames * kChannels);
  while (clock_frames_ < target) {
    size_t n = static_cast<size_t>(std::min<int64_t>(target - clock_frames_, kChunkFrames));
    // The samples are thrown away; what counts is that positions, delivered counts and finished
    // marks advance. Pulls run on the calling thread here. While paused the count still advances,
    // so paused time is not made up later.
    MixLocked(sink.data(), n);
    clock_frames_ += static_cast<int64_t>(n);
  }
}

void SdlMixer::RunDevice(bool run) {
  if (!device_ || run == device_running_) return;
  SDL_PauseAudioDevice(device_, run ? 0 : 1);
  device_running_ = run;
}

// The pointer holds only while m_ is held, since adding or erasing a voice can move the others.
SdlMixer::Voice* SdlMixer::FindLocked(int id) {
  for (Voice& v : voices_)
    if (v.id == id) return &v;
  return nullptr;
}

const SdlMixer::Voice* SdlMixer::FindLocked(int id) const {
  for (const Voice& v : voices_)
    if (v.id == id) return &v;
  return nullptr;
}

namespace {
// A looping sound read from its stream: its first samples follow its last in the same pull.
SdlMixer::Pull LoopOf(std::shared_ptr<PcmStream> stream) {
  // std::function needs a copyable callable, hence a shared_ptr to the stream. Asked for 2048
  // frames, a stream of 1000 gives 1000, 1000 and 48.
  return [stream = std::move(stream)](float* out, size_t frames) {
    size_t done = stream->Read(out, frames);
    while (done < frames && stream->Rewind()) {
      size_t got = stream->Read(out + done * SdlMixer::kChannels, frames - done);
      if (got == 0) break;  // nothing to loop
      done += got;
    }
    return done;
  };
}
}  // namespace

// Returns 0 when nothing can be played; real ids start at 1. A loop whose clip offers no stream
// falls through to the decoded PCM.
int SdlMixer::Play(const std::shared_ptr<AudioClip>& clip, float volume, bool loop) {
  if (!clip || clip->released()) return 0;
  // A looping sound (the theme song: the better part of a minute) is decoded as it plays
  // rather than held decoded whole.
  if (loop)
    if (std::unique_ptr<PcmStream> stream = clip->OpenStream()) {
      CatchUp();
      Voice v;
      v.pull = LoopOf(std::move(stream));
      v.clip = clip;
      v.volume = std::max(0.0f, volume);
      v.loop = true;
      return AddVoice(std::move(v));
    }
  std::shared_ptr<const PcmData> pcm = clip->SharedPcm();
  if (!pcm) return 0;
  // Must come before the voice is added, or the next catch-up would charge it with time from
  // before it began.
  CatchUp();
  Voice v;
  v.pcm = std::move(pcm);
  v.clip = clip;
  v.volume = std::max(0.0f, volume);
  v.loop = loop;
  return AddVoice(std::move(v));
}

int SdlMixer::PlayStream(Pull pull, float volume) {
  if (!pull) return 0;
  CatchUp();
  Voice v;
  v.pull = std::move(pull);
  v.volume = std::max(0.0f, volume);
  return AddVoice(std::move(v));
}

int SdlMixer::AddVoice(Voice v) {
  int id = 0;
  {
    std::lock_guard<std::mutex> lock(m_);
    v.id = id = next_++;
    voices_.push_back(std::move(v));
  }
  // Called after the lock is released. It does nothing while no device is open or when it already
  // runs.
  RunDevice(true);
  return id;
}

void SdlMixer::Stop(int voice) {
  CatchUp();
  // Destroying a voice also destroys its pull and whatever that captured, which could be slow or
  // call back into the mixer.
  std::vector<Voice> gone;  // freed outside the lock
  {
    std::lock_guard<std::mutex> lock(m_);
    for (auto it = voices_.begin(); it != voices_.end(); ++it)
      if (it->id == voice) {
        gone.push_back(std::move(*it));
        voices_.erase(it);
        break;
      }
  }
}

bool SdlMixer::IsPlaying(int voice) const {
  const_cast<SdlMixer*>(this)->CatchUp();
  std::lock_guard<std::mutex> lock(m_);
  const Voice* v = FindLocked(voice);
  // A voice in a paused mixer still counts as playing; an unknown or removed id does not.
  return v && !v->finished;
}

double SdlMixer::StreamTime(int voice) const {
  const_cast<SdlMixer*>(this)->CatchUp();
  std::lock_guard<std::mutex> lock(m_);
  const Voice* v = FindLocked(voice);
  // 24000 delivered frames are 0.5 s. Clips played from PCM do not count here and give 0, as does
  // an unknown id.
  return v ? static_cast<double>(v->delivered) / kRate : 0.0;
}

void SdlMixer::SetVolume(int voice, float volume) {
  CatchUp();
  std::lock_guard<std::mutex> lock(m_);
  if (Voice* v = FindLocked(voice)) v->volume = std::max(0.0f, volume);
}

void SdlMixer::SetPaused(bool paused) {
  // Brings voices up to now under the old state, so time before a pause is counted and time spent
  // paused is not.
  CatchUp();
  std::lock_guard<std::mutex> lock(m_);
  paused_ = paused;
}

bool SdlMixer::Paused() const {
  std::lock_guard<std::mutex> lock(m_);
  return paused_;
}

void SdlMixer::Update() {
  CatchUp();
  std::vector<Voice> gone;
  bool any = false;
  {
    std::lock_guard<std::mutex> lock(m_);
    for (auto it = voices_.begin(); it != voices_.end();) {
      // A released clip's sound ends with its pack.
      if (it->finished || (it->clip && it->clip->released())) {
        gone.push_back(std::move(*it));
        it = voices_.erase(it);
      } else {
        ++it;
      }
    }
    any = !voices_.empty();
  }
  // Pauses the device once the table is empty; adding a voice starts it again. The removed voices
  // are freed after this, when the function returns.
  RunDevice(any);
}

size_t SdlMixer::VoiceCount() const {
  std::lock_guard<std::mutex> lock(m_);
  return voices_.size();
}

}  // namespace brivo::sdl
