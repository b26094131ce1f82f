#pragma once
// A video player over a media element that decodes and plays by itself (the browser's
// <video>): the element is the clock of a playing clip and plays its sound, so picture and
// sound stay together and the end comes when the element gets there. The player keeps the
// desktop player's rules: prepare, play, pause, stop, seek by frame, frame index from the
// clip time, one end notification per run. An element that fails is logged once and the
// clip goes on, without a picture, on the engine clock, so a game waiting for its end is
// never stuck.
#include <functional>
#include <memory>

#include "engine/video_player.h"
#include "backends/browser/mp4_info.h"

namespace brivo::web {

class MediaElement {
 public:
  struct State {
    double time = 0;         // the element's current position, seconds
    bool ended = false;      // played to its end
    int error = 0;           // 0, or why it failed (MediaError codes; kPlayRefused)
    int64_t presented = 0;   // pictures shown so far: a new one when it changes
  };
  static constexpr int kPlayRefused = 100;
  virtual ~MediaElement() = default;
  // Asynchronous: the element starts when it has data (or fails, which State tells).
  virtual void Play() = 0;
  virtual void Pause() = 0;
  virtual void Seek(double seconds) = 0;
  virtual void SetMuted(bool muted) = 0;
  // 0 to 1: how loud its sound plays when not muted.
  virtual void SetVolume(float /*volume*/) {}
  virtual State Poll() = 0;
  // The picture on show, scaled to width x height, 4 bytes a pixel in the order it sets;
  // false when there is none yet.
  virtual bool CopyPicture(int width, int height, Pixels::Order* order, unsigned char* pixels) = 0;
  // The picture on show as a source that writes itself into the texture drawing it, at the
  // clip's size; null when it cannot now (then it is copied).
  virtual std::shared_ptr<const PictureSource> DirectPicture() { return nullptr; }
};

// Makes the element for a clip's bytes; null when it cannot.
using MediaElementFactory = std::function<std::unique_ptr<MediaElement>(const Bytes& clip, const Mp4Info& info)>;

// muted_everywhere: whether all sound is off (the app's sound button), asked every update;
// voice_volume: the parent's voice volume, which a clip's sound follows, asked likewise.
std::unique_ptr<VideoBackend> MakeElementVideoBackend(MediaElementFactory factory,
                                                      std::function<bool()> muted_everywhere,
                                                      std::function<float()> voice_volume = {});

// Text for MediaElement::State::error.
const char* MediaErrorName(int error);

}  // namespace brivo::web
