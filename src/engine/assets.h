#pragma once
// Asset types that game code holds: pictures, sounds, clips, texts, materials.
// Assets from a week pack are released with the pack; a released asset reads as empty.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/math.h"
#include "engine/ref.h"

namespace brivo {

enum class AssetKind { Picture, Text, Audio, Video, Material };
const char* AssetKindName(AssetKind k);

using Bytes = std::shared_ptr<const std::string>;

class Asset : public Lifetime {
 public:
  explicit Asset(std::string key) : key_(std::move(key)) {}
  const std::string& key() const { return key_; }
  bool released() const { return released_; }
  virtual void Release() { released_ = true; }

 private:
  std::string key_;
  bool released_ = false;
};

// A picture a backend keeps out of memory (a browser's video element): the renderer has it
// write itself into the texture that draws it, so no frame is copied through the heap.
class PictureSource {
 public:
  virtual ~PictureSource() = default;
  // Into the texture the renderer has bound now, as R, G, B, A at the picture's size; false
  // when nothing was written.
  virtual bool WriteBoundTexture() const = 0;
  // Into memory instead (a renderer without such textures): width * height * 4 bytes, R, G,
  // B, A, top row first; false when there is no picture.
  virtual bool CopyRgba(int width, int height, unsigned char* rgba) const = 0;

  // A picture may come as the decoder gave it, a full-size luma plane and half-size colour
  // planes (odd sizes round up), and is converted where it is drawn: I420 is Y, then U,
  // then V; NV12 is Y, then U and V interleaved. WriteBoundTexture then writes the planes
  // into the planes' textures the renderer has bound (unit 0 luma, 1 and 2 colour), and
  // CopyPlanes replaces CopyRgba.
  enum class Layout { Rgba, I420, Nv12 };
  // How the planes' colours convert (limited range unless Jpeg, which is BT.601 full).
  enum class Matrix { Bt601, Bt709, Jpeg };
  virtual Layout layout() const { return Layout::Rgba; }
  virtual Matrix matrix() const { return Matrix::Bt601; }
  // PlanesSize(width, height) bytes, tightly packed.
  virtual bool CopyPlanes(int /*width*/, int /*height*/, unsigned char* /*planes*/) const { return false; }
  static size_t PlanesSize(int width, int height) {
    return static_cast<size_t>(width) * height + 2 * static_cast<size_t>((width + 1) / 2) * ((height + 1) / 2);
  }
};

struct Pixels {
  // Byte order of each pixel. Video comes as B, G, R, A: the renderer's own order, uploaded
  // without a conversion.
  enum class Order { RGBA, BGRA };
  int width = 0, height = 0;
  std::vector<unsigned char> rgba;  // width * height * 4, top row first, in `order`
  Order order = Order::RGBA;
  bool opaque = false;  // known to have no transparent pixel (video), so nobody need look
  // Set: `rgba` is empty and the picture comes from here.
  std::shared_ptr<const PictureSource> source;
};

class Sprite : public Asset {
 public:
  Sprite(std::string key, Bytes png) : Asset(std::move(key)), bytes_(std::move(png)) {}
  Sprite(std::string key, Pixels pixels);
  const Bytes& bytes() const { return bytes_; }
  // Decoded on first use through the installed picture decoder; null when it cannot be.
  const Pixels* pixels() const;
  int width() const;
  int height() const;
  // Lets go of the decoded pixels of a picture read from a file, once a backend holds them
  // in its own texture; they are decoded again from the file if asked for. The version, and
  // so the texture, stays.
  void ForgetPixels() const;
  bool holds_pixels() const { return pixels_ != nullptr; }
  void Release() override;
  // Backends keep their texture here; dropped with the sprite.
  mutable std::shared_ptr<void> backend_cache;
  // Bumped when the pixels change (render targets), so backends upload again.
  uint64_t version() const { return version_; }
  // Pixels that change from frame to frame (video): backends keep no scaled copies of them.
  virtual bool streaming() const { return false; }

  // Decodes the pictures not decoded yet side by side on the shared workers, with the same
  // result and log lines (in the order given) as decoding each on first use. `then`, when
  // given, runs on a worker for each picture that has pixels (decoded now or before), with
  // its index; it must touch nothing but what it is handed and its own slot.
  static void DecodeAll(const std::vector<const Sprite*>& sprites,
                        const std::function<void(size_t, const Pixels&)>& then = {});
  // Starts decoding on a worker, so a new screen's first frame finds its pictures ready;
  // first use waits for it and logs as it would have. Nothing without worker threads.
  void Prefetch() const;

 protected:
  void SetPixels(Pixels p);
  // Changes the pixels in place when nobody else holds them, else on a copy; the version
  // moves on only when `fill` returns true.
  bool RefillPixels(const std::function<bool(Pixels&)>& fill);

 private:
  struct Pending;

  Bytes bytes_;
  mutable std::shared_ptr<Pixels> pixels_;
  mutable bool decode_tried_ = false;
  mutable std::shared_ptr<Pending> pending_;  // a decoding on a worker
  mutable int forgotten_w_ = 0, forgotten_h_ = 0;  // the size of pixels let go of
  uint64_t version_ = 1;
};

// A picture that a video player draws into; can be emptied.
class RenderTexture : public Sprite {
 public:
  RenderTexture(std::string key, int w, int h);
  void Upload(Pixels p) { SetPixels(std::move(p)); }
  // Fills the picture, reusing its buffer (a video frame of the same size writes over the
  // last one); false, and nothing changed, when `fill` has nothing.
  bool Refill(const std::function<bool(Pixels&)>& fill) { return RefillPixels(fill); }
  bool streaming() const override { return true; }
  void Clear();  // discards the contents: transparent
  // The size in pixels a renderer that scales on the CPU last drew this picture at, when
  // not its own (0 x 0: none). A player fed pictures of that size has them copied, not
  // scaled, in every frame drawn.
  mutable int cpu_scaled_width = 0, cpu_scaled_height = 0;
};

struct PcmData {
  int sample_rate = 48000;
  int channels = 2;
  std::vector<float> samples;  // interleaved
  // Samples the platform keeps itself (the browser's decoded buffer, which its own mixer
  // plays): its handle (> 0) and length; `samples` then stays empty.
  int outside = 0;
  size_t outside_frames = 0;
  double Length() const {
    if (channels <= 0 || sample_rate <= 0) return 0.0;
    const double frames = outside ? static_cast<double>(outside_frames) : static_cast<double>(samples.size()) / channels;
    return frames / sample_rate;
  }
};

// A sound decoded a piece at a time: 48 kHz interleaved stereo.
class PcmStream {
 public:
  virtual ~PcmStream() = default;
  // Writes up to `frames` frames; fewer only at the end of the sound.
  virtual std::size_t Read(float* out, std::size_t frames) = 0;
  // Back to the first sample; false when that cannot be.
  virtual bool Rewind() = 0;
};

class AudioClip : public Asset {
 public:
  AudioClip(std::string key, Bytes data) : Asset(std::move(key)), bytes_(std::move(data)) {}
  const Bytes& bytes() const { return bytes_; }
  const PcmData* pcm() const;  // decoded once, on first use (waiting for Prefetch's decoding)
  // Starts decoding on a worker, so that the first use (a narration's Play) finds the
  // samples ready; the result is the same as decoding on first use.
  void Prefetch() const;
  // The same samples, shared: a mixer thread keeps them alive even if the clip is released.
  std::shared_ptr<const PcmData> SharedPcm() const { return pcm() ? pcm_ : nullptr; }
  // The same samples again, decoded as they are read, when the backend can (null otherwise).
  // The stream keeps the clip's bytes alive.
  std::unique_ptr<PcmStream> OpenStream() const;
  double length() const;       // seconds; 0 when it cannot be decoded
  void SetLengthForTest(double s) { length_override_ = s; }
  void Release() override;

 private:
  struct Pending;
  Bytes bytes_;
  mutable std::shared_ptr<PcmData> pcm_;
  mutable std::shared_ptr<Pending> pending_;  // a decoding on a worker
  mutable bool decode_tried_ = false;
  double length_override_ = -1;
};

class VideoClip : public Asset {
 public:
  VideoClip(std::string key, Bytes data) : Asset(std::move(key)), bytes_(std::move(data)) {}
  const Bytes& bytes() const { return bytes_; }
  void Release() override;
  // Test clips without a file: the synthetic source uses these.
  double synthetic_length = 0;
  double synthetic_fps = 0;

 private:
  Bytes bytes_;
};

class TextAsset : public Asset {
 public:
  TextAsset(std::string key, std::string text) : Asset(std::move(key)), text_(std::move(text)) {}
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

// A colour shared by every widget that uses the material.
class Material : public Asset {
 public:
  explicit Material(std::string key, Color c = {}) : Asset(std::move(key)), color(c) {}
  Color color;
};

// Decoders installed by the media backends.
struct AssetDecoders {
  std::function<std::shared_ptr<Pixels>(const std::string& bytes)> picture;
  std::function<std::shared_ptr<PcmData>(const std::string& bytes)> audio;
  // Optional: the same samples as `audio` gives, a piece at a time (null: cannot).
  std::function<std::unique_ptr<PcmStream>(const Bytes& bytes)> audio_stream;
};
AssetDecoders& Decoders();

}  // namespace brivo
