#pragma once
// The theme song under the menus: played on the manager's own sound source, which is
// marked as music (the parent's music volume), and never started twice.
#include <memory>

#include "engine/assets.h"

namespace brivo {

class AudioSource;
class SceneObject;

class ThemeMusic {
 public:
  // `source` and `song` are where the manager keeps them (music_source,
  // theme_song_instrumental).
  ThemeMusic(AudioSource*& source, std::shared_ptr<AudioClip>& song) : source_(source), song_(song) {}
  ThemeMusic(const ThemeMusic&) = delete;
  ThemeMusic& operator=(const ThemeMusic&) = delete;

  // Takes the holder's sound source and the song from the built-in resources.
  void Attach(SceneObject& holder);
  void Start();
  void Stop();

 private:
  AudioSource*& source_;
  std::shared_ptr<AudioClip>& song_;
};

}  // namespace brivo
