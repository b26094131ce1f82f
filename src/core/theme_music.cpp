/*
 * Puts the theme song on the holder's sound source and switches it on and off; when the holder has
 * no source, starting and stopping do nothing.
 */
#include "core/theme_music.h"

#include "engine/audio.h"
#include "engine/object.h"
#include "engine/resources.h"

namespace brivo {

void ThemeMusic::Attach(SceneObject& holder) {
  source_ = holder.GetComponent<AudioSource>();
  if (source_) source_->music = true;
  song_ = Resources::LoadAudio("Sounds/theme_song_instrumental");
}

void ThemeMusic::Start() {
  if (source_ && !source_->isPlaying()) {
    source_->clip = song_;
    source_->Play();
  }
}

void ThemeMusic::Stop() {
  if (source_ && source_->isPlaying()) source_->Stop();
}

}  // namespace brivo
