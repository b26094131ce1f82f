/*
 * Keeps pictures and sounds as packed bytes and decodes them on first use: pixels() and pcm() call
 * the engine's decoder, store the result and answer from it afterwards. A failed decode is logged
 * once and not repeated at each call, so callers must expect null then, as well as after release.
 * Replacing or releasing a sprite's pixels raises version_; the first decode does not.
 */
#include "platform/assets.h"

#include <new>

#include "platform/engine_context.h"
#include "platform/log.h"
#include "platform/picture_size.h"

namespace brivo {

const char* AssetKindName(AssetKind k) {
  switch (k) {
    case AssetKind::Picture: return "picture";
    case AssetKind::Text: return "text";
    case AssetKind::Audio: return "audio clip";
    case AssetKind::Video: return "video clip";
    case AssetKind::Material: return "material";
  }
  return "?";
}

AssetDecoders& Decoders() {
  return EngineContext::Current().Service<AssetDecoders>();
}

Sprite::Sprite(std::string key, Pixels pixels) : Asset(std::move(key)) {
  pixels_ = std::make_shared<Pixels>(std::move(pixels));
  decode_tried_ = true;
}

const Pixels* Sprite::pixels() const {
  if (released()) return nullptr;
  if (!decode_tried_) {
    // Set even when no picture decoder is installed, so decoders must be in place before a sprite
    // is first asked for pixels.
    decode_tried_ = true;
    if (bytes_ && Decoders().picture) {
      // A pack is outside input: its size is checked before anything is allocated for it,
      // and running out of memory while decoding counts as a picture that does not decode.
      std::optional<std::string> refused = PictureRefusal(*bytes_);
      if (!refused) {
        try {
          pixels_ = Decoders().picture(*bytes_);
        } catch (const std::bad_alloc&) {
          pixels_.reset();
          refused = "out of memory";
        }
      }
      if (refused)
        Log::Info("Picture could not be decoded: ", key(), " (", *refused, ")");
      else if (!pixels_)
        Log::Info("Picture could not be decoded: ", key());
    }
  }
  return pixels_.get();
}

int Sprite::width() const {
  auto* p = pixels();
  return p ? p->width : 0;
}
int Sprite::height() const {
  auto* p = pixels();
  return p ? p->height : 0;
}

void Sprite::Release() {
  Asset::Release();
  bytes_.reset();
  pixels_.reset();
  backend_cache.reset();
  version_++;
}

void Sprite::SetPixels(Pixels p) {
  pixels_ = std::make_shared<Pixels>(std::move(p));
  decode_tried_ = true;
  version_++;
}

// Writes into the present buffer when this sprite alone holds it, which spares an allocation; if
// it is shared, a new one is filled and the other holder's pixels stay as they were. So fill may
// meet old contents or a fresh Pixels, and must set the size and the bytes itself.
bool Sprite::RefillPixels(const std::function<bool(Pixels&)>& fill) {
  if (pixels_ && pixels_.use_count() == 1) {
    if (!fill(*pixels_)) return false;
  } else {
    Pixels p;
    if (!fill(p)) return false;
    pixels_ = std::make_shared<Pixels>(std::move(p));
  }
  decode_tried_ = true;
  version_++;
  return true;
}

RenderTexture::RenderTexture(std::string key, int w, int h) : Sprite(std::move(key), Pixels{}) {
  Pixels p;
  p.width = w;
  p.height = h;
  // Four bytes a pixel, so 2 by 3 takes 24; the cast makes the whole product a size_t instead of
  // an int.
  p.rgba.assign(static_cast<size_t>(w) * h * 4, 0);
  SetPixels(std::move(p));
}

void RenderTexture::Clear() {
  const Pixels* cur = pixels();
  Pixels p;
  p.width = cur ? cur->width : 0;
  p.height = cur ? cur->height : 0;
  p.rgba.assign(static_cast<size_t>(p.width) * p.height * 4, 0);
  SetPixels(std::move(p));
}

const PcmData* AudioClip::pcm() const {
  if (released()) return nullptr;
  if (!decode_tried_) {
    decode_tried_ = true;
    if (bytes_ && Decoders().audio) {
      pcm_ = Decoders().audio(*bytes_);
      if (!pcm_) Log::Info("Audio clip could not be decoded: ", key());
    }
  }
  return pcm_.get();
}

double AudioClip::length() const {
  // An override of 0 or more wins without decoding and still holds after release; otherwise this
  // call may decode the whole clip.
  if (length_override_ >= 0) return length_override_;
  auto* p = pcm();
  return p ? p->Length() : 0.0;
}

void AudioClip::Release() {
  Asset::Release();
  bytes_.reset();
  pcm_.reset();
}

void VideoClip::Release() {
  Asset::Release();
  bytes_.reset();
}

}  // namespace brivo
