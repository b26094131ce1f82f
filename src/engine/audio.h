#pragma once
// One mixer for every sound. Game code uses AudioSource; backends implement the mixer.
#include <memory>
#include <string>
#include <vector>

#include "engine/assets.h"
#include "engine/component.h"

namespace brivo {

class Clock;

class AudioMixer {
 public:
  virtual ~AudioMixer() = default;
  // A voice id > 0, or 0 when nothing could be played.
  virtual int Play(const std::shared_ptr<AudioClip>& clip, float volume, bool loop) = 0;
  virtual void Stop(int voice) = 0;
  virtual bool IsPlaying(int voice) const = 0;
  virtual void SetVolume(int voice, float volume) = 0;
  // The global pause of all audio.
  virtual void SetPaused(bool paused) = 0;
  virtual bool Paused() const = 0;
  virtual void Update() {}
};

// Headless mixer: plays nothing, keeps which clip started and stopped at which engine
// time, and ends voices by their clip length on the engine clock.
class RecordingMixer : public AudioMixer {
 public:
  explicit RecordingMixer(const Clock& clock) : clock_(clock) {}
  struct Record {
    double time;
    std::string action;  // "play", "stop", "end", "pause", "resume"
    std::string clip;
    int voice;
    float volume = 1;  // of a "play"
  };
  int Play(const std::shared_ptr<AudioClip>& clip, float volume, bool loop) override;
  void Stop(int voice) override;
  bool IsPlaying(int voice) const override;
  void SetVolume(int, float) override {}
  void SetPaused(bool paused) override;
  bool Paused() const override { return paused_; }
  void Update() override;

  const std::vector<Record>& records() const { return records_; }
  std::vector<std::string> Played() const;  // clip keys in play order
  void ClearRecords() { records_.clear(); }

 private:
  const Clock& clock_;
  struct Voice {
    int id;
    std::shared_ptr<AudioClip> clip;
    bool loop;
    double start;
    double paused_total = 0;
  };
  double PlayedTime(const Voice& v) const;
  std::vector<Voice> voices_;
  std::vector<Record> records_;
  int next_ = 1;
  bool paused_ = false;
  double paused_at_ = 0;
};

AudioMixer& Mixer();
void SetMixer(std::unique_ptr<AudioMixer> m);

// How loud music (a source marked as such: the theme) and everything else (voices, effects) play
// against what their sources ask for; 1 each unless a parent's setting says otherwise.
struct AudioGains {
  float music = 1, voice = 1;
  static AudioGains& Get();  // the current engine's
};

// The global pause, as the screens switch it.
struct AudioListener {
  static void SetPause(bool paused) { Mixer().SetPaused(paused); }
  static bool Paused() { return Mixer().Paused(); }
};

class AudioSource : public ComponentOf<AudioSource> {
 public:
  static constexpr const char* kTypeName = "AudioSource";
  template <class B>
  static void Describe(B& b) {
    b.Field("Clip", &AudioSource::clip)
        .Field("Volume", &AudioSource::volume)
        .Field("Loop", &AudioSource::loop)
        .Field("PlayOnAwake", &AudioSource::playOnAwake)
        .Op("Play", &AudioSource::Play)
        .Op("Stop", &AudioSource::Stop);
  }
  AudioSource() = default;
  AudioSource(const AudioSource& o);
  ~AudioSource() override;

  std::shared_ptr<AudioClip> clip;
  float volume = 1;
  bool loop = false;
  bool playOnAwake = false;
  bool music = false;  // plays at the music volume, not the voice volume

  // Starts the clip from its beginning; a clip already playing on this source stops.
  void Play();
  void Stop();
  bool isPlaying() const;
  void Awake() override;

 private:
  AudioMixer& mixer() const;  // its scene's
  int voice_ = 0;
};

}  // namespace brivo
