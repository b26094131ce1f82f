/*
 * Turns the encoded bytes of pictures and sounds into pixels and samples on first use, or earlier
 * on a worker through Prefetch. decode_tried_ records that an attempt was made, so a file that
 * fails is not decoded and logged again at every use. A prefetch job works on a shared Pending and
 * its own hold on the bytes; the asset's members are written by the thread that collects the
 * result. Releasing an asset drops its data, after which it reads as empty.
 */
#include "engine/assets.h"

#include <condition_variable>
#include <mutex>
#include <new>
#include <optional>
#include <utility>

#include "engine/engine_context.h"
#include "engine/log.h"
#include "engine/picture_size.h"
#include "engine/worker_pool.h"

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

// Belongs to the current engine, so code that decodes on a worker copies the decoder out
// beforehand.
AssetDecoders& Decoders() {
  return EngineContext::Current().Service<AssetDecoders>();
}

Sprite::Sprite(std::string key, Pixels pixels) : Asset(std::move(key)) {
  pixels_ = std::make_shared<Pixels>(std::move(pixels));
  // There are no bytes behind such a sprite; marking it as tried makes pixels() return what was
  // given.
  decode_tried_ = true;
}

namespace {
struct Decoded {
  std::shared_ptr<Pixels> pixels;
  std::optional<std::string> refused;
};

// A pack is outside input: its size is checked before anything is allocated for it, and
// running out of memory while decoding counts as a picture that does not decode.
Decoded Decode(const std::function<std::shared_ptr<Pixels>(const std::string&)>& decoder,
               const std::string& bytes) {
  Decoded d;
  d.refused = PictureRefusal(bytes);
  if (d.refused) return d;
  try {
    d.pixels = decoder(bytes);
  } catch (const std::bad_alloc&) {
    d.pixels.reset();
    d.refused = "out of memory";
  }
  return d;
}

// Called where a result is collected, not inside the worker's job.
void LogFailure(const std::string& key, const Decoded& d) {
  if (d.refused)
    Log::Info("Picture could not be decoded: ", key, " (", *d.refused, ")");
  else if (!d.pixels)
    Log::Info("Picture could not be decoded: ", key);
}
}  // namespace

// Shared by the sprite and the worker's job; whichever lets go last frees it, so neither has to
// outlive the other.
struct Sprite::Pending {
  std::mutex mutex;
  std::condition_variable done_cv;
  bool done = false;
  Decoded decoded;

  // Blocks until the worker has finished, and returns at once if it already has. The result is
  // moved out, so it can be taken one time.
  Decoded Take() {
    std::unique_lock<std::mutex> lock(mutex);
    done_cv.wait(lock, [&] { return done; });
    return std::move(decoded);
  }
};

void Sprite::Prefetch() const {
  if (released() || decode_tried_ || pending_ || !bytes_ || !Decoders().picture) return;
  if (SharedWorkers().threads() == 0) return;  // it would only move the decoding earlier
  auto pending = std::make_shared<Pending>();
  pending_ = pending;
  // The job captures the pending state, the bytes and the decoder but not the sprite, which may be
  // released or destroyed while the job runs.
  SharedWorkers().Post([pending, bytes = bytes_, decode = Decoders().picture] {
    Decoded d = Decode(decode, *bytes);
    std::lock_guard<std::mutex> lock(pending->mutex);
    // Stored under the lock before done is set, so a waiter that sees done also sees the result.
    pending->decoded = std::move(d);
    pending->done = true;
    pending->done_cv.notify_all();
  });
}

// May block: it waits for a prefetch under way, or decodes on the calling thread. Null means
// released, nothing to decode, or a failed decoding.
const Pixels* Sprite::pixels() const {
  if (released()) return nullptr;
  if (!decode_tried_) {
    decode_tried_ = true;
    if (pending_) {
      Decoded d = std::exchange(pending_, nullptr)->Take();
      LogFailure(key(), d);
      pixels_ = std::move(d.pixels);
    } else if (bytes_ && Decoders().picture) {
      Decoded d = Decode(Decoders().picture, *bytes_);
      LogFailure(key(), d);
      pixels_ = std::move(d.pixels);
    }
  }
  return pixels_.get();
}

// Works in three steps: collect the pieces on the calling thread, decode them on the shared
// workers, then store the results in the sprites. then receives the position in the caller's list:
// for {A, null, B}, B is the second piece but is reported as index 2. It may run on a worker, and
// before the sprite itself holds its new pixels.
void Sprite::DecodeAll(const std::vector<const Sprite*>& sprites,
                       const std::function<void(size_t, const Pixels&)>& then) {
  // What each piece needs is taken here, on the caller's thread: pieces reach no service.
  struct Piece {
    const Sprite* sprite;
    size_t index;                      // in `sprites`
    Bytes bytes;                       // to decode, or null
    std::shared_ptr<Pixels> existing;  // decoded before
    Decoded decoded;
    bool taken = false;  // decoded by Prefetch
  };
  const auto decoder = Decoders().picture;
  std::vector<Piece> pieces;
  pieces.reserve(sprites.size());
  for (size_t i = 0; i < sprites.size(); i++) {
    const Sprite* s = sprites[i];
    if (!s || s->released()) continue;
    Piece p{s, i, nullptr, nullptr, {}};
    if (!s->decode_tried_) {
      // Waited for here, not in a piece: the workers must be free to finish it.
      if (s->pending_) {
        p.decoded = std::exchange(s->pending_, nullptr)->Take();
        p.taken = true;
      } else if (s->bytes_ && decoder) {
        p.bytes = s->bytes_;
      } else {
        s->decode_tried_ = true;  // nothing to decode, as on first use
      }
    } else {
      p.existing = s->pixels_;
    }
    // A sprite decoded earlier needs a piece just for the callback; without one there is nothing
    // left to do for it.
    if (p.bytes || p.taken || (p.existing && then)) pieces.push_back(std::move(p));
  }
  // Each call touches its own piece, so the pieces need no lock.
  SharedWorkers().Run(pieces.size(), [&](size_t i) {
    Piece& p = pieces[i];
    if (p.bytes) p.decoded = Decode(decoder, *p.bytes);
    const Pixels* px = p.bytes || p.taken ? p.decoded.pixels.get() : p.existing.get();
    if (px && then) then(p.index, *px);
  });
  // The sprites and the log are touched after the workers have finished, back on the calling
  // thread.
  for (Piece& p : pieces) {
    if (!p.bytes && !p.taken) continue;
    p.sprite->decode_tried_ = true;
    LogFailure(p.sprite->key(), p.decoded);
    p.sprite->pixels_ = std::move(p.decoded.pixels);
  }
}

// After ForgetPixels the remembered size answers, so asking for a layout size does not decode the
// picture again.
int Sprite::width() const {
  if (!pixels_ && forgotten_w_ > 0 && !released()) return forgotten_w_;
  auto* p = pixels();
  return p ? p->width : 0;
}
int Sprite::height() const {
  if (!pixels_ && forgotten_h_ > 0 && !released()) return forgotten_h_;
  auto* p = pixels();
  return p ? p->height : 0;
}

void Sprite::ForgetPixels() const {
  // Only what the file gives back as it was: no render target, no picture made in memory.
  if (!pixels_ || !bytes_ || streaming() || released()) return;
  // The size is saved before the pixels go, since width() and height() rely on it afterwards.
  forgotten_w_ = pixels_->width;
  forgotten_h_ = pixels_->height;
  pixels_.reset();
  // Lets the next pixels() decode from the bytes again; left true, it would keep returning null.
  // version_ stays, because the same picture comes back.
  decode_tried_ = false;
}

void Sprite::Release() {
  Asset::Release();
  bytes_.reset();
  pixels_.reset();
  pending_.reset();  // a decoding under way ends on its own and is dropped
  backend_cache.reset();
  // The content changed, as in SetPixels and RefillPixels, which raise the version too.
  version_++;
}

// Replaces the buffer instead of writing into it, so anyone still sharing the old pixels keeps
// them unchanged. A prefetch under way is dropped in favour of the given picture.
void Sprite::SetPixels(Pixels p) {
  pixels_ = std::make_shared<Pixels>(std::move(p));
  decode_tried_ = true;
  pending_.reset();
  version_++;
}

// Reuses the buffer when this sprite is its sole holder, which saves an allocation per refill. If
// someone else shares it, a new one is filled and the other holder keeps the old picture. When
// fill reports failure the version does not change.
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
  // Four zero bytes per pixel: 2 by 3 gives 24. The cast comes first so the product is computed in
  // size_t, not int.
  p.rgba.assign(static_cast<size_t>(w) * h * 4, 0);
  SetPixels(std::move(p));
}

// Keeps the size but puts a new zeroed buffer in place.
void RenderTexture::Clear() {
  const Pixels* cur = pixels();
  Pixels p;
  p.width = cur ? cur->width : 0;
  p.height = cur ? cur->height : 0;
  p.rgba.assign(static_cast<size_t>(p.width) * p.height * 4, 0);
  SetPixels(std::move(p));
}

struct AudioClip::Pending {
  std::mutex mutex;
  std::condition_variable done_cv;
  bool done = false;
  std::shared_ptr<PcmData> pcm;
};

// As with sprites, the job holds the pending state and the bytes, not the clip.
void AudioClip::Prefetch() const {
  if (released() || decode_tried_ || pending_ || !bytes_ || !Decoders().audio) return;
  auto pending = std::make_shared<Pending>();
  pending_ = pending;
  SharedWorkers().Post([pending, bytes = bytes_, decode = Decoders().audio] {
    std::shared_ptr<PcmData> pcm;
    try {
      pcm = decode(*bytes);
    } catch (const std::bad_alloc&) {
      pcm.reset();  // as a clip that does not decode
    }
    std::lock_guard<std::mutex> lock(pending->mutex);
    pending->pcm = std::move(pcm);
    pending->done = true;
    pending->done_cv.notify_all();
  });
}

const PcmData* AudioClip::pcm() const {
  if (released()) return nullptr;
  if (!decode_tried_) {
    decode_tried_ = true;
    if (pending_) {
      std::unique_lock<std::mutex> lock(pending_->mutex);
      pending_->done_cv.wait(lock, [&] { return pending_->done; });
      pcm_ = std::move(pending_->pcm);
      // The mutex lives inside the pending state, so it must be unlocked before the reset that may
      // free it.
      lock.unlock();
      pending_.reset();
      if (!pcm_) Log::Info("Audio clip could not be decoded: ", key());
    } else if (bytes_ && Decoders().audio) {
      pcm_ = Decoders().audio(*bytes_);
      if (!pcm_) Log::Info("Audio clip could not be decoded: ", key());
    }
  }
  return pcm_.get();
}

// An override of 0 or more wins and avoids decoding; otherwise the whole clip is decoded to
// measure it. A clip without samples has length 0.
double AudioClip::length() const {
  if (length_override_ >= 0) return length_override_;
  auto* p = pcm();
  return p ? p->Length() : 0.0;
}

// Works from the encoded bytes and leaves pcm_ alone, so opening a stream does not decode the
// whole clip into it.
std::unique_ptr<PcmStream> AudioClip::OpenStream() const {
  if (released() || !bytes_ || !Decoders().audio_stream) return nullptr;
  return Decoders().audio_stream(bytes_);
}

void AudioClip::Release() {
  Asset::Release();
  bytes_.reset();
  pcm_.reset();
  pending_.reset();  // a decoding under way ends on its own and is dropped
}

void VideoClip::Release() {
  Asset::Release();
  bytes_.reset();
}

}  // namespace brivo
