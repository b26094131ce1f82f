#pragma once
// The mixer on the SDL audio device: 48 kHz stereo float. Every sound goes through it:
// clips (their decoded PCM, read from AudioClip::pcm()), and streaming voices that pull
// their samples, as a video player's sound track does.
//
// Threads: the device's callback runs Mix() on SDL's audio thread. It touches only the
// voice table, under a mutex that every public call also takes briefly, and never a game
// object; voices that end there are only marked, and removed on the main thread.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/audio.h"

namespace brivo::sdl {

class SdlMixer : public AudioMixer {
 public:
  static constexpr int kRate = 48000;
  static constexpr int kChannels = 2;

  // Fills `out` with up to `frames` interleaved stereo frames at 48 kHz and returns how
  // many it wrote; fewer is an underrun (silence follows), not the end. Runs on the audio
  // thread, under the mixer's lock: it must not call the mixer, nor wait for anything.
  using Pull = std::function<size_t(float* out, size_t frames)>;

  enum class Clocking {
    Device,       // SDL's audio thread pulls the mix
    EngineClock,  // no device: the mix advances silently with the engine clock
    Manual,       // only Mix() advances it (tests, offline rendering)
  };

  // Opens the default output device. When it cannot be opened, logs one line and plays
  // silently on the engine clock, so clips still end after their length.
  // The clock is the engine's: with Clocking::EngineClock the mix follows it.
  static std::unique_ptr<SdlMixer> Open(const Clock& clock);
  // The same mixer with its device opened later, by OpenDevice(), for a start that must not
  // wait for the device. Voices played before then wait, whole, and start when the device does.
  static std::unique_ptr<SdlMixer> Later(const Clock& clock);
  void OpenDevice();  // once; later calls do nothing
  explicit SdlMixer(const Clock& clock, Clocking clocking = Clocking::Manual);
  ~SdlMixer() override;  // closes the device first: the callback never sees a dead mixer
  SdlMixer(const SdlMixer&) = delete;
  SdlMixer& operator=(const SdlMixer&) = delete;

  int Play(const std::shared_ptr<AudioClip>& clip, float volume, bool loop) override;
  void Stop(int voice) override;
  bool IsPlaying(int voice) const override;
  void SetVolume(int voice, float volume) override;
  void SetPaused(bool paused) override;
  bool Paused() const override;
  // Main thread, once a frame: removes ended voices and voices whose clip was released.
  void Update() override;

  // A streaming voice (a video's sound). Stop(voice) ends it; once Stop returns, `pull`
  // is never called again and has been destroyed.
  int PlayStream(Pull pull, float volume = 1);
  // Seconds of sound the stream has delivered to the output: the clock a video's pictures
  // follow. It stands still while the mixer is paused or the stream underruns.
  double StreamTime(int voice) const;

  // Mixes the next `frames` frames into `out` (interleaved stereo, overwritten).
  void Mix(float* out, size_t frames);

  Clocking clocking() const { return clocking_; }
  // The opened device, 0 without one. It runs only while a voice is kept: a still screen
  // costs no mixing nor resampling (in the browser, a script call every few milliseconds).
  uint32_t device() const { return device_; }
  size_t VoiceCount() const;  // voices not yet removed, ended or not

 private:
  struct Voice {
    int id = 0;
    std::shared_ptr<const PcmData> pcm;  // keeps the samples alive even if the clip is released
    std::shared_ptr<AudioClip> clip;     // main thread only
    Pull pull;
    float volume = 1;
    bool loop = false;
    bool finished = false;
    double pos = 0;         // clip frames
    uint64_t delivered = 0;  // output frames of a stream
  };
  static void Callback(void* self, unsigned char* stream, int len);
  void MixLocked(float* out, size_t frames);
  void CatchUp();  // EngineClock: mixes up to the engine's now
  int64_t EngineFrames() const;
  void RunDevice(bool run);  // main thread, never under m_ (the callback takes it inside SDL's lock)
  Voice* FindLocked(int id);
  const Voice* FindLocked(int id) const;
  int AddVoice(Voice v);  // under the lock, then the device runs; its id

  const Clock& clock_;
  Clocking clocking_;
  uint32_t device_ = 0;
  bool device_tried_ = false;  // main thread only
  bool device_running_ = false;  // main thread only
  mutable std::mutex m_;
  std::vector<Voice> voices_;
  std::vector<float> scratch_;
  bool paused_ = false;
  int next_ = 1;
  int64_t clock_frames_ = 0;  // EngineClock: output frames mixed so far
};

}  // namespace brivo::sdl
