#pragma once
// The browser's mixer: every clip plays as a node of the page's own audio graph (a buffer
// source through a gain), so a playing sound costs the page's main thread nothing. Clips
// decoded by the browser keep their samples there (PcmData::outside). A quiz clip's sound
// stays with its <video> element.
//
// As the SDL mixer: a voice plays until its end (a looping one until stopped), the global
// pause holds every voice where it is (the audio context is suspended), and a voice whose
// clip was released ends with it. The page reads the voices at Module.brivoMixer.
#include <memory>
#include <vector>

#include "engine/audio.h"

namespace brivo::web {

class WebAudioMixer : public AudioMixer {
 public:
  // Null when the page has no audio context; then the browser's decoder keeps its samples
  // in the app's memory as before.
  static std::unique_ptr<WebAudioMixer> Open();
  ~WebAudioMixer() override;

  int Play(const std::shared_ptr<AudioClip>& clip, float volume, bool loop) override;
  void Stop(int voice) override;
  bool IsPlaying(int voice) const override;
  void SetVolume(int voice, float volume) override;
  void SetPaused(bool paused) override;
  bool Paused() const override { return paused_; }
  void Update() override;  // removes ended voices and those whose clip was released

 private:
  WebAudioMixer() = default;
  struct Voice {
    int id;
    std::shared_ptr<AudioClip> clip;
    std::shared_ptr<const PcmData> pcm;  // keeps the browser's buffer for the voice's life
  };
  std::vector<Voice> voices_;
  bool paused_ = false;
};

// Whether decoded sounds stay in the browser (a WebAudioMixer is open).
bool DecodedSoundStaysInBrowser();
// The handle of a decoded buffer kept in the page (Module.brivoSounds); released with the
// PcmData that names it.
std::shared_ptr<PcmData> KeptSound(int handle, int rate, int channels, size_t frames);

}  // namespace brivo::web
