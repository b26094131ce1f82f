#include "backends/sdl/renderer.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <unordered_map>

#include "engine/engine_service.h"
#include "engine/log.h"
#include "engine/worker_pool.h"
#include "backends/sdl/dirty_rects.h"
#include "backends/sdl/geometry.h"
#include "backends/sdl/text_cache.h"
#include "backends/sdl/tint.h"

namespace brivo::sdl {

struct Renderer::Core {
  SDL_Renderer* r = nullptr;
  SDL_Surface* surface = nullptr;  // offscreen target
  SDL_Window* window = nullptr;
  std::unique_ptr<TextCache> texts;
  PixelMap map;
  uint64_t frame = 0;
  std::vector<unsigned char> upload;  // conversion buffer for sprite uploads
  // On a GPU, which keeps the pictures: a picture from a file lets go of its decoded pixels
  // once uploaded, and a texture not drawn for a while (a screen left) is let go of; either
  // is decoded and uploaded again when drawn again.
  bool lean = false;
  std::vector<std::weak_ptr<SpriteTexture>> held;  // textures made while lean
  uint64_t shown = 0;  // frames drawn or shown again unchanged (KeepFrame)
  uint64_t last_draw = 0;  // `shown` of the last frame drawn, whose pictures stay on show
  // Tinted copies are tinted a band of rows at a time through this: a buffer of the whole
  // picture would be fresh pages in a new screen's first frame, as dear as the tint itself.
  std::vector<uint32_t> tinting;
  std::vector<SDL_Vertex> verts;
  std::vector<int> indices;
  std::vector<Vec2> points;

  // Software renderer: the frame as it stood after the leading commands that did not change
  // from the frame before (the static layers: a background, a translucent panel, a maze
  // grid), copied in one opaque blit instead of being blended again.
  // Two pictures: the layers that stood still first (the screen's static layers), and
  // those with what stood still above them later (a traced path while its end is judged).
  // When that later part changes, the first picture is still good: nothing is redrawn.
  struct Layers {
    SDL_Texture* tex = nullptr;
    SDL_Texture* more_tex = nullptr;
    int w = 0, h = 0;
    size_t count = 0;       // leading commands in `tex`; 0: none
    size_t more_count = 0;  // leading commands in `more_tex` (more than `count`); 0: none
    uint64_t built = 0;     // frame a picture was last drawn in
    int steady = 0;         // frames in a row that began with enough unchanged commands
    int more = 0;           // frames in a row with unchanged commands beyond the cached ones
  } layers;
  // Offscreen: the frame keeps its pixels from one Draw to the next, so over the same cache
  // only what the last frame drew over it is put back, not the whole screen.
  struct Restore {
    SDL_Texture* from = nullptr;  // the cache the last frame began with; null: none
    size_t count = 0;
    uint64_t built = 0;
    int w = 0, h = 0;
  } restore;
  bool over_same_cache = false;  // this frame began on the surface as the last one left it
  // Per command after the cache, the black bars last: the boxes it drew, this and last frame.
  std::vector<DirtyRects> drawn, last_drawn;
  size_t last_from = 0;            // where the last frame's commands after the cache began
  std::vector<char> skip, keep;    // this frame's commands left as they were; the last frame's
  std::vector<size_t> carry;       // for a command left: its boxes in `last_drawn`
  std::vector<DirtyRects> coming;  // where this frame's other commands will draw, foreseen
  DirtyRects* touching = nullptr;  // where draws into the frame are noted; null: not noted
  std::vector<PixelBox> covers;    // opaque video pictures this frame draws: nothing put back under them
  std::vector<char> painted;       // per cover: drawn as foreseen
  bool kept_changed = false;       // a command left as drawn would now be drawn otherwise
  // Over the same cache: where this frame differs from the last (what changed, came or went),
  // and per command after the cache the boxes it covers.
  DirtyRects damage;
  std::vector<DirtyRects> spans;
  std::vector<char> again;  // per command after the cache: drawn again, clipped
  std::vector<PixelBox> bare, parts;
  std::vector<DrawCommand> last;  // the previous frame's commands
  std::vector<uint64_t> last_versions;  // their sprites' pixel versions

  // This frame's uploads, decoded and put in the texture's order ahead of drawing.
  struct Prepared {
    uint64_t version = 0;
    std::vector<unsigned char> argb;
    bool opaque = false;
    bool converted = false;
  };
  std::unordered_map<const Sprite*, Prepared> prepared;

  ~Core() {
    texts.reset();
    if (r) SDL_DestroyRenderer(r);  // frees every texture still made with it
    if (surface) SDL_FreeSurface(surface);
  }
};

namespace {
// Set by the backend's options, for the renderers of one engine context.
struct FontFolder {
  std::string dir;
};
std::string& FontDir() { return CurrentService<FontFolder>().dir; }
}  // namespace

// The texture of a sprite, kept on the sprite. It knows its renderer, so a sprite that
// outlives the renderer (or is drawn by another one) never touches a freed texture.
struct SpriteTexture {
  std::weak_ptr<Renderer::Core> owner;
  SDL_Texture* tex = nullptr;
  uint64_t version = 0;
  int w = 0, h = 0;
  Uint32 format = SDL_PIXELFORMAT_ARGB8888;  // R, G, B, A bytes or planes for a picture that writes itself
  bool opaque = false;  // no transparent pixel: drawn without blending when untinted by alpha
  uint64_t uploaded = 0;  // renderer frame of the last upload
  uint64_t drawn = 0;     // renderer frame it was last drawn in
  uint64_t copied_new = 0;  // frame a copy was made in as soon as the picture was uploaded
  uint64_t asked = 0;       // renderer frame it was last drawn at a size or tint of its own
  // Software renderer, video: the size it was last scaled to as drawn, and in which frame.
  int scaled_w = 0, scaled_h = 0;
  uint64_t scaled_frame = 0;

  // Software renderer: copies already scaled to sizes the sprite keeps being drawn at, with
  // its tint baked in, as an unscaled, unmodulated blit costs a fraction of a scaled, tinted
  // one there. Dropped when the pixels change.
  struct Variant {
    SDL_Texture* tex = nullptr;
    int w = 0, h = 0;
    uint64_t used = 0;
    uint32_t tint = 0xFFFFFFFF;  // RGBA
  };
  std::vector<Variant> variants;
  std::vector<Variant> seen;  // sizes asked for lately (tex unused)
  static constexpr size_t kMaxVariants = 4;

  ~SpriteTexture() {
    if (owner.expired()) return;
    if (tex) SDL_DestroyTexture(tex);
    DropVariants();
  }
  void DropVariants() {
    for (auto& v : variants) SDL_DestroyTexture(v.tex);
    variants.clear();
    seen.clear();
  }
};

namespace {
Uint8 ToByte(float v) { return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

SDL_Color ToSdl(const Color& c) { return {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)}; }
}  // namespace

void Renderer::SetFontDirectory(const std::string& dir) { FontDir() = dir; }

std::string Renderer::FontDirectory() {
  if (const std::string& dir = FontDir(); !dir.empty()) return dir;
  if (const char* env = std::getenv("BRIVO_FONT_DIR"); env && *env) return env;
  return BRIVO_DEFAULT_FONT_DIR;
}

std::unique_ptr<Renderer> Renderer::ForWindow(SDL_Window* window, bool vsync, bool force_software) {
  SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
  SDL_Renderer* r = nullptr;
  if (!force_software)
    r = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | (vsync ? SDL_RENDERER_PRESENTVSYNC : 0));
  if (!r) r = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  if (!r) {
    Log::Error("No renderer for the window: ", SDL_GetError());
    return nullptr;
  }
  std::unique_ptr<Renderer> out(new Renderer());
  out->core_ = std::make_shared<Core>();
  out->core_->r = r;
  out->core_->window = window;
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(r, &info);
  out->software_ = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
  out->core_->lean = !out->software_;
  out->Init();
  return out;
}

std::unique_ptr<Renderer> Renderer::Offscreen(int w, int h) {
  if (w <= 0 || h <= 0) {
    Log::Error("Offscreen renderer needs a positive size, got ", w, "x", h);
    return nullptr;
  }
  SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!s) {
    Log::Error("Offscreen surface could not be made: ", SDL_GetError());
    return nullptr;
  }
  SDL_Renderer* r = SDL_CreateSoftwareRenderer(s);
  if (!r) {
    Log::Error("Software renderer could not be made: ", SDL_GetError());
    SDL_FreeSurface(s);
    return nullptr;
  }
  std::unique_ptr<Renderer> out(new Renderer());
  out->core_ = std::make_shared<Core>();
  out->core_->r = r;
  out->core_->surface = s;
  out->software_ = true;
  out->Init();
  return out;
}

Renderer::~Renderer() = default;

void Renderer::Init() {
  SDL_SetRenderDrawBlendMode(core_->r, SDL_BLENDMODE_BLEND);
  core_->texts = std::make_unique<TextCache>(core_->r);
}

int Renderer::width() const {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(core_->r, &w, &h);
  return w;
}

int Renderer::height() const {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(core_->r, &w, &h);
  return h;
}

void Renderer::SetLeanTextures(bool on) { core_->lean = on; }

std::string Renderer::name() const {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(core_->r, &info) != 0 || !info.name) return "?";
  return info.name;
}

namespace {

// Draws a textured (or plain, tex == null) quad given in pixels. Unrotated quads take the
// blitter's rectangle path, and opaque ones (`opaque`: the texture has no transparent
// pixel) skip blending: both many times cheaper on the software renderer.
void DrawQuad(Renderer::Core& core, SDL_Texture* tex, const Vec2 px[4], const Color& color,
              bool opaque = false) {
  SDL_Color c = ToSdl(color);
  if (c.a == 0) return;
  if (core.touching)
    core.touching->Add(std::min({px[0].x, px[1].x, px[2].x, px[3].x}), std::min({px[0].y, px[1].y, px[2].y, px[3].y}),
                       std::max({px[0].x, px[1].x, px[2].x, px[3].x}), std::max({px[0].y, px[1].y, px[2].y, px[3].y}));
  bool solid = c.a == 255 && (opaque || !tex);
  if (tex) SDL_SetTextureBlendMode(tex, solid ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawBlendMode(core.r, solid ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  AxisBox b;
  if (AxisAligned(px, &b)) {
    if (b.w <= 0 || b.h <= 0) return;
    SDL_FRect d{b.x, b.y, b.w, b.h};
    if (!tex) {
      SDL_SetRenderDrawColor(core.r, c.r, c.g, c.b, c.a);
      SDL_RenderFillRectF(core.r, &d);
      return;
    }
    SDL_SetTextureColorMod(tex, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(tex, c.a);
    int flip = (b.flip_h ? SDL_FLIP_HORIZONTAL : 0) | (b.flip_v ? SDL_FLIP_VERTICAL : 0);
    if (flip == SDL_FLIP_NONE)
      SDL_RenderCopyF(core.r, tex, nullptr, &d);
    else
      SDL_RenderCopyExF(core.r, tex, nullptr, &d, 0, nullptr, static_cast<SDL_RendererFlip>(flip));
    return;
  }
  // SDL's software renderer copies quads that look like rectangles as rectangles and
  // loses a quarter turn on the way; turn those explicitly.
  double angle = 0;
  if (QuarterTurned(px, &b, &angle)) {
    SDL_FRect d{b.x, b.y, b.w, b.h};
    if (!tex) {
      SDL_FRect filled{b.x + (b.w - b.h) * 0.5f, b.y + (b.h - b.w) * 0.5f, b.h, b.w};
      SDL_SetRenderDrawColor(core.r, c.r, c.g, c.b, c.a);
      SDL_RenderFillRectF(core.r, &filled);
      return;
    }
    SDL_SetTextureColorMod(tex, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(tex, c.a);
    SDL_RenderCopyExF(core.r, tex, nullptr, &d, angle, nullptr, b.flip_v ? SDL_FLIP_VERTICAL : SDL_FLIP_NONE);
    return;
  }
  // Any affine quad, mirrored ones included: the texture follows the corners. Its edges
  // are blended, so nothing here is drawn as solid.
  static const SDL_FPoint uv[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
  static const int idx[6] = {0, 1, 2, 0, 2, 3};
  SDL_Vertex v[4];
  for (int i = 0; i < 4; i++) v[i] = {{px[i].x, px[i].y}, c, uv[i]};
  SDL_SetRenderDrawBlendMode(core.r, SDL_BLENDMODE_BLEND);
  if (tex) {
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    SDL_SetTextureColorMod(tex, 255, 255, 255);
    SDL_SetTextureAlphaMod(tex, 255);
  }
  SDL_RenderGeometry(core.r, tex, v, 4, idx, 6);
}

Uint32 PixelFormat(const Pixels& p) {
  return p.order == Pixels::Order::BGRA ? SDL_PIXELFORMAT_BGRA32 : SDL_PIXELFORMAT_RGBA32;
}

bool Opaque(const Pixels& p) {
  if (p.opaque) return true;
  const size_t bytes = static_cast<size_t>(p.width) * p.height * 4;
  for (size_t i = 3; i < bytes; i += 4)
    if (p.rgba[i] != 255) return false;
  return true;
}

bool Drawable(const Pixels* p) {
  return p && p->width > 0 && p->height > 0 &&
         (p->source || p->rgba.size() >= static_cast<size_t>(p->width) * p->height * 4);
}

// The texture a picture from a source is written into: R, G, B, A bytes, or its planes,
// which SDL converts as it draws (a shader on a GPU).
Uint32 SourceFormat(const PictureSource& s) {
  switch (s.layout()) {
    case PictureSource::Layout::I420: return SDL_PIXELFORMAT_IYUV;
    case PictureSource::Layout::Nv12: return SDL_PIXELFORMAT_NV12;
    case PictureSource::Layout::Rgba: break;
  }
  return SDL_PIXELFORMAT_ABGR8888;
}

SDL_YUV_CONVERSION_MODE ConversionMode(PictureSource::Matrix m) {
  switch (m) {
    case PictureSource::Matrix::Bt709: return SDL_YUV_CONVERSION_BT709;
    case PictureSource::Matrix::Jpeg: return SDL_YUV_CONVERSION_JPEG;
    case PictureSource::Matrix::Bt601: break;
  }
  return SDL_YUV_CONVERSION_BT601;
}

void UpdatePlanes(SDL_Texture* tex, PictureSource::Layout layout, int w, int h, const unsigned char* planes) {
  const int cw = (w + 1) / 2, ch = (h + 1) / 2;
  const unsigned char* y = planes;
  const unsigned char* u = y + static_cast<size_t>(w) * h;
  if (layout == PictureSource::Layout::Nv12)
    SDL_UpdateNVTexture(tex, nullptr, y, w, u, 2 * cw);
  else
    SDL_UpdateYUVTexture(tex, nullptr, y, w, u, cw, u + static_cast<size_t>(cw) * ch, cw);
}

// A picture from a source writes itself into its bound texture (WebGL: the browser's own
// upload, no copy through memory); into memory where the renderer binds none or it could not.
void UploadFromSource(Renderer::Core& core, SpriteTexture& entry, const Pixels& p) {
  const PictureSource& s = *p.source;
  const PictureSource::Layout layout = s.layout();
  // One mode for every planar picture: SDL reads it when it draws them (the source sees to
  // it that all of its planar pictures share one).
  if (layout != PictureSource::Layout::Rgba) SDL_SetYUVConversionMode(ConversionMode(s.matrix()));
  bool written = false;
  if (SDL_GL_BindTexture(entry.tex, nullptr, nullptr) == 0) {
    written = s.WriteBoundTexture();
    SDL_GL_UnbindTexture(entry.tex);
  }
  if (written) return;
  if (layout != PictureSource::Layout::Rgba) {
    core.upload.resize(PictureSource::PlanesSize(p.width, p.height));
    if (s.CopyPlanes(p.width, p.height, core.upload.data()))
      UpdatePlanes(entry.tex, layout, p.width, p.height, core.upload.data());
    return;
  }
  core.upload.resize(static_cast<size_t>(p.width) * p.height * 4);
  if (s.CopyRgba(p.width, p.height, core.upload.data()))
    SDL_UpdateTexture(entry.tex, nullptr, core.upload.data(), p.width * 4);
}

// A sprite this renderer has no texture of, or only of older pixels.
bool NeedsUpload(const std::shared_ptr<Renderer::Core>& core, const Sprite& s) {
  auto* cached = static_cast<SpriteTexture*>(s.backend_cache.get());
  return !cached || cached->owner.lock() != core || cached->version != s.version();
}

SpriteTexture* TextureFor(const std::shared_ptr<Renderer::Core>& core, const Sprite& s, RenderStats& stats) {
  auto* cached = static_cast<SpriteTexture*>(s.backend_cache.get());
  bool mine = cached && cached->owner.lock() == core;
  if (mine && cached->version == s.version()) return cached->tex ? cached : nullptr;
  const Pixels* p = s.pixels();
  if (!Drawable(p)) return nullptr;
  if (mine) cached->DropVariants();
  SpriteTexture* entry = cached;
  const Uint32 format = p->source ? SourceFormat(*p->source) : Uint32{SDL_PIXELFORMAT_ARGB8888};
  if (!mine || cached->w != p->width || cached->h != p->height || !cached->tex || cached->format != format) {
    auto fresh = std::make_shared<SpriteTexture>();
    fresh->owner = core;
    fresh->w = p->width;
    fresh->h = p->height;
    fresh->format = format;
    fresh->tex = SDL_CreateTexture(core->r, format, SDL_TEXTUREACCESS_STATIC, p->width, p->height);
    if (!fresh->tex) Log::Warn("Picture could not be drawn: ", s.key(), " (", SDL_GetError(), ")");
    s.backend_cache = fresh;
    if (core->lean) core->held.push_back(fresh);
    entry = fresh.get();
  }
  entry->version = s.version();
  entry->uploaded = core->frame;
  if (!entry->tex) return nullptr;
  auto ready = core->prepared.find(&s);
  if (p->source) {
    UploadFromSource(*core, *entry, *p);
    entry->opaque = p->opaque;
  } else if (ready != core->prepared.end() && ready->second.version == s.version()) {
    Renderer::Core::Prepared& pr = ready->second;
    SDL_UpdateTexture(entry->tex, nullptr, pr.converted ? pr.argb.data() : p->rgba.data(), p->width * 4);
    entry->opaque = pr.opaque;
    core->prepared.erase(ready);
  } else {
    const Uint32 order = PixelFormat(*p);
    if (order == SDL_PIXELFORMAT_ARGB8888) {
      SDL_UpdateTexture(entry->tex, nullptr, p->rgba.data(), p->width * 4);  // already the texture's order
    } else {
      core->upload.resize(static_cast<size_t>(p->width) * p->height * 4);
      SDL_ConvertPixels(p->width, p->height, order, p->rgba.data(), p->width * 4, SDL_PIXELFORMAT_ARGB8888,
                        core->upload.data(), p->width * 4);
      SDL_UpdateTexture(entry->tex, nullptr, core->upload.data(), p->width * 4);
    }
    entry->opaque = Opaque(*p);
  }
  SDL_SetTextureBlendMode(entry->tex, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(entry->tex, SDL_ScaleModeLinear);
  stats.textures_uploaded++;
  if (core->lean) s.ForgetPixels();
  return entry;
}

// Lean: the frame a texture was last in the list drawn (also when a cached layer shows it).
void MarkDrawn(const std::shared_ptr<Renderer::Core>& core, const Sprite& s) {
  auto* st = static_cast<SpriteTexture*>(s.backend_cache.get());
  if (st && st->owner.lock() == core) st->drawn = core->shown;
}

// Lean: lets go of the textures not drawn for kUnusedTextureFrames frames shown.
void ReleaseUnusedTextures(Renderer::Core& core, RenderStats& stats) {
  auto unused = [&](const std::weak_ptr<SpriteTexture>& held) {
    auto st = held.lock();
    if (!st || !st->tex) return true;
    if (st->drawn == core.last_draw || core.shown - st->drawn < Renderer::kUnusedTextureFrames) return false;
    SDL_DestroyTexture(st->tex);
    st->tex = nullptr;
    st->DropVariants();
    st->version = 0;  // no sprite's: uploaded again when drawn again
    stats.textures_released++;
    return true;
  };
  core.held.erase(std::remove_if(core.held.begin(), core.held.end(), unused), core.held.end());
}

}  // namespace

namespace {

bool SameCommand(const DrawCommand& a, const DrawCommand& b, uint64_t b_version) {
  if (a.kind != b.kind || a.sprite != b.sprite || (a.sprite && a.sprite->version() != b_version)) return false;
  for (int i = 0; i < 4; i++)
    if (a.corners[i].x != b.corners[i].x || a.corners[i].y != b.corners[i].y) return false;
  if (a.color.r != b.color.r || a.color.g != b.color.g || a.color.b != b.color.b || a.color.a != b.color.a)
    return false;
  if (a.preserve_aspect != b.preserve_aspect || a.thickness != b.thickness || a.points.size() != b.points.size())
    return false;
  for (size_t i = 0; i < a.points.size(); i++)
    if (a.points[i].x != b.points[i].x || a.points[i].y != b.points[i].y) return false;
  return a.text == b.text && a.font_size == b.font_size && a.align == b.align && a.valign == b.valign &&
         a.wrap == b.wrap && a.bold == b.bold && a.outline == b.outline && a.caret == b.caret;
}

// Fewer leading commands than this are drawn as they come: a cached picture costs one
// full-screen copy, as much as one background. Offscreen the frame keeps its pixels, so
// after the first copy only what was drawn over it is put back: one layer is worth it.
constexpr size_t kMinCachedLayers = 2;
constexpr size_t kMinCachedLayersOffscreen = 1;
// Over the same cache, a frame differing in more boxes than this, or over more than a quarter
// of the screen, is drawn the usual way.
constexpr size_t kMaxDamageBoxes = 16;
constexpr size_t kNone = static_cast<size_t>(-1);  // no command of the last frame
// A cache is redrawn to take in more layers at most this often.
constexpr uint64_t kLayerGrowFrames = 30;
// Frames the layers must stand still before they are cached: a new screen's first frames
// (already the dearest) do not pay for the copy.
constexpr int kSteadyFrames = 3;

}  // namespace

void Renderer::PrepareUploads(const std::vector<DrawCommand>& list) {
  // Pictures shown for the first time (a new screen's) are decoded, converted and checked
  // for transparency side by side; the uploads themselves stay on this thread, in order.
  core_->prepared.clear();
  std::vector<const Sprite*> sprites;
  for (const DrawCommand& c : list) {
    const Sprite* s = c.sprite.get();
    if (core_->lean && s) MarkDrawn(core_, *s);
    if (!s || s->streaming() || s->released() || !NeedsUpload(core_, *s) || !HasArea(c)) continue;
    if (std::find(sprites.begin(), sprites.end(), s) != sprites.end()) continue;
    sprites.push_back(s);
  }
  if (sprites.empty()) return;
  std::vector<Core::Prepared> ready(sprites.size());
  Sprite::DecodeAll(sprites, [&](size_t i, const Pixels& p) {
    if (!Drawable(&p)) return;
    Core::Prepared& pr = ready[i];
    const Uint32 format = PixelFormat(p);
    if (format != SDL_PIXELFORMAT_ARGB8888) {
      pr.argb.resize(static_cast<size_t>(p.width) * p.height * 4);
      SDL_ConvertPixels(p.width, p.height, format, p.rgba.data(), p.width * 4, SDL_PIXELFORMAT_ARGB8888,
                        pr.argb.data(), p.width * 4);
      pr.converted = true;
    }
    pr.opaque = Opaque(p);
    pr.version = 1;  // filled in: the sprite's version is read below, on this thread
  });
  for (size_t i = 0; i < sprites.size(); i++)
    if (ready[i].version) {
      ready[i].version = sprites[i]->version();
      core_->prepared.emplace(sprites[i], std::move(ready[i]));
    }
}

bool Renderer::HiddenBehindVideo(const std::vector<DrawCommand>& list, size_t i, size_t to) const {
  // A plain fill under a playing video (the quiz's frame behind its clip) is painted over
  // in full by the opaque picture a few commands on: filling it first only costs time.
  // Whatever lies between is painted over too, so the frame looks the same without it.
  if (!software_) return false;
  Vec2 px[4];
  for (int k = 0; k < 4; k++) px[k] = core_->map.ToPixels(list[i].corners[k]);
  AxisBox fill;
  if (!AxisAligned(px, &fill)) return false;
  constexpr size_t kLookAhead = 4;
  for (size_t j = i + 1; j < to && j <= i + kLookAhead; j++) {
    const DrawCommand& v = list[j];
    if (v.kind != DrawCommand::Kind::Image || !v.sprite || !v.sprite->streaming()) continue;
    const Pixels* p = v.sprite->pixels();
    if (!Drawable(p) || !p->opaque || ToSdl(v.color).a != 255 || !HasArea(v)) continue;
    Vec2 vp[4];
    for (int k = 0; k < 4; k++) vp[k] = core_->map.ToPixels(v.corners[k]);
    if (v.preserve_aspect) FitAspect(vp, static_cast<float>(p->width) / static_cast<float>(p->height));
    AxisBox b;
    if (!AxisAligned(vp, &b) || b.flip_h || b.flip_v) continue;
    // The picture's whole pixels, as DrawImage rounds them, hold every pixel the fill touches.
    const long x0 = std::lround(b.x), y0 = std::lround(b.y), x1 = std::lround(b.x + b.w), y1 = std::lround(b.y + b.h);
    if (std::floor(fill.x) >= x0 && std::floor(fill.y) >= y0 && std::ceil(fill.x + fill.w) <= x1 &&
        std::ceil(fill.y + fill.h) <= y1)
      return true;
  }
  return false;
}

void Renderer::DrawCommands(const std::vector<DrawCommand>& list, size_t from, size_t to) {
  Core& core = *core_;
  const bool noting = core.touching != nullptr;
  for (size_t i = from; i < to; i++) {
    if (noting) {
      if (core.skip[i - from]) {
        KeepAsDrawn(list[i]);
        continue;
      }
      core.touching = &core.drawn[i - from];
    }
    DrawOne(list, i, to);
  }
}

void Renderer::DrawOne(const std::vector<DrawCommand>& list, size_t i, size_t to) {
  const DrawCommand& c = list[i];
  switch (c.kind) {
    case DrawCommand::Kind::Image:
      if (c.sprite) DrawImage(c);
      else if (HiddenBehindVideo(list, i, to)) stats_.hidden_fills++;
      else DrawRect(c);
      break;
    case DrawCommand::Kind::Rect:
      if (HiddenBehindVideo(list, i, to)) stats_.hidden_fills++;
      else DrawRect(c);
      break;
    case DrawCommand::Kind::Text: DrawText(c); break;
    case DrawCommand::Kind::Line: DrawLine(c); break;
  }
}

void Renderer::KeepFrame() {
  Core& core = *core_;
  core.shown++;
  if (core.lean && core.shown % kTextureSweepFrames == 0) ReleaseUnusedTextures(core, stats_);
}

namespace {

// The last plain opaque rectangle that covers the whole w x h picture, 0 when none: what
// comes before it cannot show.
size_t LastFullCover(const std::vector<DrawCommand>& list, int w, int h) {
  const PixelMap map = PixelMap::For(w, h);
  for (size_t i = list.size(); i-- > 1;) {
    const DrawCommand& c = list[i];
    if (c.kind != DrawCommand::Kind::Rect || c.color.a < 1) continue;
    Vec2 px[4];
    for (int k = 0; k < 4; k++) px[k] = map.ToPixels(c.corners[k]);
    const bool upright = px[0].x == px[3].x && px[1].x == px[2].x && px[0].y == px[1].y && px[2].y == px[3].y;
    const float x0 = std::min(px[0].x, px[1].x), x1 = std::max(px[0].x, px[1].x);
    const float y0 = std::min(px[0].y, px[3].y), y1 = std::max(px[0].y, px[3].y);
    if (upright && x0 <= 0 && y0 <= 0 && x1 >= static_cast<float>(w) && y1 >= static_cast<float>(h)) return i;
  }
  return 0;
}

}  // namespace

void Renderer::Draw(const std::vector<DrawCommand>& list) {
  // A new renderer's first frame shows as soon as it can: what an opaque rectangle over the
  // whole picture hides there (a screen's intro over it) is neither decoded nor drawn, and
  // the next frame draws everything (LeftOutHidden asks for it where frames are skipped).
  const size_t cover = stats_.frames == 0 ? LastFullCover(list, width(), height()) : 0;
  left_out_hidden_ = cover > 0;
  if (cover == 0) return DrawFrame(list);
  DrawFrame(std::vector<DrawCommand>(list.begin() + static_cast<std::ptrdiff_t>(cover), list.end()));
}

void Renderer::DrawFrame(const std::vector<DrawCommand>& list) {
  Core& core = *core_;
  core.frame = ++stats_.frames;
  core.last_draw = ++core.shown;
  int w = width(), h = height();
  if (w <= 0 || h <= 0) return;  // a minimised window has nothing to draw into
  core.map = PixelMap::For(w, h);
  PrepareUploads(list);

  const size_t same = UnchangedLead(list);
  const bool grow = PlanLayers(same, w, h);
  Core::Layers& layers = core.layers;
  if (software_ && layers.count == 0 && layers.steady >= kSteadyFrames)
    BuildLayers(list, same, w, h);
  else if (software_ && layers.count > 0 && grow)
    GrowLayers(list, same, w, h);
  const size_t from = StartFromLayers();
  DrawOverCache(list, from);
  core.prepared.clear();
  if (core.lean && core.shown % kTextureSweepFrames == 0) ReleaseUnusedTextures(core, stats_);
  if (software_) RememberCommands(list);
  core.last_from = from;
  std::swap(core.drawn, core.last_drawn);
  core.texts->Evict(core.frame, kTextCacheFrames);
  stats_.texts_rasterised = core.texts->rasterised();
  stats_.text_cache_entries = core.texts->size();
  stats_.commands = list.size();
  if (core.surface) SDL_RenderFlush(core.r);  // the surface is read directly
}

size_t Renderer::UnchangedLead(const std::vector<DrawCommand>& list) const {
  const Core& core = *core_;
  size_t same = 0;
  if (!software_) return same;
  // Texts end the cached run: their glyphs stay in the text cache only while drawn.
  while (same < list.size() && same < core.last.size() && list[same].kind != DrawCommand::Kind::Text &&
         SameCommand(list[same], core.last[same], core.last_versions[same]))
    same++;
  return same;
}

bool Renderer::PlanLayers(size_t same, int w, int h) {
  Core& core = *core_;
  Core::Layers& layers = core.layers;
  if (layers.w != w || layers.h != h || same < layers.count) layers.count = 0;
  if (layers.count == 0 || same < layers.more_count) layers.more_count = 0;
  const size_t least = core.surface ? kMinCachedLayersOffscreen : kMinCachedLayers;
  layers.steady = same >= least ? layers.steady + 1 : 0;
  // More layers are taken in only once they too stood still for a while: a path traced
  // with the finger changes nearly every frame.
  const size_t cached = std::max(layers.count, layers.more_count);
  layers.more = layers.count > 0 && same > cached ? layers.more + 1 : 0;
  return layers.more >= kSteadyFrames && core.frame >= layers.built + kLayerGrowFrames;
}

bool Renderer::RenderIntoLayer(SDL_Texture*& tex, int w, int h) {
  Core& core = *core_;
  const Core::Layers& layers = core.layers;
  if (tex && (layers.w != w || layers.h != h)) {
    SDL_DestroyTexture(tex);
    tex = nullptr;
  }
  if (!tex) tex = SDL_CreateTexture(core.r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
  return tex && SDL_SetRenderTarget(core.r, tex) == 0;
}

void Renderer::BuildLayers(const std::vector<DrawCommand>& list, size_t same, int w, int h) {
  Core& core = *core_;
  Core::Layers& layers = core.layers;
  const bool ok = RenderIntoLayer(layers.tex, w, h);
  if (layers.more_tex && (layers.w != w || layers.h != h)) {
    SDL_DestroyTexture(layers.more_tex);
    layers.more_tex = nullptr;
  }
  layers.w = w;
  layers.h = h;
  if (!ok) return;
  SDL_SetRenderDrawColor(core.r, 0, 0, 0, 255);
  SDL_RenderClear(core.r);
  DrawCommands(list, 0, same);
  SDL_SetRenderTarget(core.r, nullptr);
  layers.count = same;
  layers.built = core.frame;
  stats_.layer_caches++;
}

void Renderer::GrowLayers(const std::vector<DrawCommand>& list, size_t same, int w, int h) {
  Core& core = *core_;
  Core::Layers& layers = core.layers;
  // The first picture, copied as the frame copies it, with the layers above drawn over.
  if (!RenderIntoLayer(layers.more_tex, w, h)) return;
  SDL_SetTextureBlendMode(layers.tex, SDL_BLENDMODE_NONE);
  SDL_RenderCopy(core.r, layers.tex, nullptr, nullptr);
  DrawCommands(list, layers.count, same);
  SDL_SetRenderTarget(core.r, nullptr);
  layers.more_count = same;
  layers.built = core.frame;
  stats_.layer_caches++;
}

size_t Renderer::StartFromLayers() {
  Core& core = *core_;
  const Core::Layers& layers = core.layers;
  SDL_Texture* cache = layers.more_count > 0 ? layers.more_tex : layers.count > 0 ? layers.tex : nullptr;
  const size_t count = layers.more_count > 0 ? layers.more_count : layers.count;
  Core::Restore& last = core.restore;
  if (!cache) {
    last.from = nullptr;
    core.over_same_cache = false;  // cleared: nothing of the last frame is left to keep
    SDL_SetRenderDrawColor(core.r, 0, 0, 0, 255);
    SDL_RenderClear(core.r);
    return 0;
  }
  SDL_SetTextureBlendMode(cache, SDL_BLENDMODE_NONE);
  // Outside what the last frame drew, the surface still holds this very cache.
  core.over_same_cache = core.surface && last.from == cache && last.count == count && last.built == layers.built &&
                         last.w == layers.w && last.h == layers.h;
  if (!core.over_same_cache) SDL_RenderCopy(core.r, cache, nullptr, nullptr);
  last = {cache, count, layers.built, layers.w, layers.h};
  return count;
}

void Renderer::DrawOverCache(const std::vector<DrawCommand>& list, size_t from) {
  Core& core = *core_;
  const size_t n = list.size() - from;
  auto start = [&] {
    core.drawn.resize(n + 1);
    for (DirtyRects& d : core.drawn) d.Clear();
  };
  start();
  core.skip.assign(n, 0);
  core.carry.assign(n, 0);
  core.covers.clear();
  bool kept = false;
  if (core.over_same_cache && RedrawDamage(list, from)) {
    stats_.partial_restores++;
    return;
  }
  if (core.over_same_cache) {
    PutBackAllBut(list, from, core.restore.from, core.skip);
    stats_.partial_restores++;
    kept = std::find(core.skip.begin(), core.skip.end(), 1) != core.skip.end();
  }
  auto draw = [&] {
    core.touching = core.surface ? &core.drawn[0] : nullptr;
    DrawCommands(list, from, list.size());
    if (core.touching) core.touching = &core.drawn[n];
    DrawBars();
    core.touching = nullptr;
  };
  core.painted.assign(core.covers.size(), 0);
  core.kept_changed = false;
  draw();
  // A video picture foreseen to paint what was not put back, that did not, or a command left
  // as drawn that now looks otherwise: all again.
  const bool bare =
      std::find(core.painted.begin(), core.painted.end(), 0) != core.painted.end() || core.kept_changed;
  if (!kept && !bare) return;
  // A command left as it was keeps its boxes; if anything drawn now met them after all, the
  // frame is drawn again whole over the cache.
  bool apart = !bare;
  for (size_t k = 0; k < n; k++)
    if (core.skip[k]) core.drawn[k] = core.last_drawn[core.carry[k]];
  for (size_t k = 0; k < n && apart; k++) {
    if (!core.skip[k]) continue;
    for (size_t j = 0; j <= n && apart; j++)
      if ((j == n || !core.skip[j]) && core.drawn[k].Meets(core.drawn[j])) apart = false;
  }
  if (apart) return;
  DrawWholeOverCache(list, from);
}

void Renderer::PutBackAllBut(const std::vector<DrawCommand>& list, size_t from, SDL_Texture* cache,
                             std::vector<char>& skip) {
  Core& core = *core_;
  const size_t n = list.size(), m = core.last.size(), lf = core.last_from;
  core.covers.clear();
  if (lf > m || core.last_drawn.size() != m - lf + 1) {
    for (const DirtyRects& d : core.last_drawn) PutBack(d, cache);
    return;
  }
  size_t tail = UnchangedTail(list, from);
  tail = MapComing(list, from, tail);
  ChooseKept(n - from - tail, tail);
  const size_t last_n = m - lf;  // the last frame's commands after the cache; its bars at last_n
  FindCovers(list, from, tail);
  // Most of the screen in boxes costs more than one copy of it: row by row from memory the
  // copy streams through (a quiz's clip and its frame). Then all is drawn again.
  long area = 0;
  for (size_t a = 0; a <= last_n; a++)
    if (!core.keep[a])
      for (const PixelBox& b : Bare(core.last_drawn[a])) area += long{b.w} * b.h;
  if (area > long{core.layers.w} * core.layers.h / 2) {
    SDL_RenderCopy(core.r, cache, nullptr, nullptr);
    return;
  }
  for (size_t a = 0; a <= last_n; a++) {
    if (!core.keep[a]) {
      PutBack(core.last_drawn[a], cache);
      continue;
    }
    const size_t k = last_n - 1 - a;  // place from the end
    skip[n - from - 1 - k] = 1;
    core.carry[n - from - 1 - k] = a;
    stats_.commands_kept++;
  }
}

void Renderer::PutBack(const DirtyRects& boxes, SDL_Texture* cache) {
  for (const PixelBox& b : Bare(boxes)) {
    const SDL_Rect r{b.x, b.y, b.w, b.h};
    SDL_RenderCopy(core_->r, cache, &r, &r);
  }
}

const std::vector<PixelBox>& Renderer::Bare(const DirtyRects& boxes) {
  Core& core = *core_;
  core.bare = boxes.Within(core.layers.w, core.layers.h);
  for (const PixelBox& hole : core.covers) {
    core.parts.clear();
    for (const PixelBox& b : core.bare) AppendOutside(b, hole, core.parts);
    std::swap(core.bare, core.parts);
  }
  return core.bare;
}

void Renderer::FindCovers(const std::vector<DrawCommand>& list, size_t from, size_t tail) {
  // A new video picture paints every pixel of its box: what the cache holds there need not
  // be put back first. Only pictures drawn this frame, not those left as they were.
  Core& core = *core_;
  const size_t n = list.size(), last_n = core.last.size() - core.last_from;
  for (size_t i = from; i < n; i++) {
    const size_t from_end = n - 1 - i;
    if (from_end < tail && core.keep[last_n - 1 - from_end]) continue;
    PixelBox box;
    if (OpaqueVideoBox(list[i], &box)) core.covers.push_back(box);
  }
}

bool Renderer::OpaqueVideoBox(const DrawCommand& c, PixelBox* box) const {
  if (c.kind != DrawCommand::Kind::Image || !c.sprite || !c.sprite->streaming() || !HasArea(c)) return false;
  const Pixels* p = c.sprite->pixels();
  if (!Drawable(p) || !p->opaque || ToSdl(c.color).a != 255) return false;
  Vec2 px[4];
  for (int i = 0; i < 4; i++) px[i] = core_->map.ToPixels(c.corners[i]);
  SDL_Rect d;
  if (!BlitBox(c, px, &d)) return false;
  *box = {d.x, d.y, d.w, d.h};
  return box->w > 0 && box->h > 0;
}

size_t Renderer::UnchangedTail(const std::vector<DrawCommand>& list, size_t from) const {
  const Core& core = *core_;
  const size_t n = list.size(), m = core.last.size(), lf = core.last_from;
  // The commands both frames end with, unchanged; only a few are weighed.
  constexpr size_t kMaxKept = 32;
  size_t tail = 0;
  while (tail < kMaxKept && tail < n - from && tail < m - lf &&
         SameCommand(list[n - 1 - tail], core.last[m - 1 - tail], core.last_versions[m - 1 - tail]))
    tail++;
  return tail;
}

size_t Renderer::MapComing(const std::vector<DrawCommand>& list, size_t from, size_t tail) {
  Core& core = *core_;
  const size_t n = list.size(), m = core.last.size(), lf = core.last_from;
  // Where the commands before them will draw: from their corners or points; a text's block
  // may outgrow its rectangle: where it drew last frame at the same place, or keep nothing.
  core.coming.resize(n - from - tail);
  for (size_t i = from; i < n - tail && tail > 0; i++) {
    DirtyRects& d = core.coming[i - from];
    d.Clear();
    const DrawCommand& c = list[i];
    if (c.kind == DrawCommand::Kind::Text) {
      const size_t j = lf + (i - from);
      if (j < m && SameCommand(c, core.last[j], core.last_versions[j]))
        d = core.last_drawn[j - lf];
      else
        tail = 0;
    } else {
      Foresee(c, 0, d);
    }
  }
  return tail;
}

void Renderer::ChooseKept(size_t coming, size_t tail) {
  Core& core = *core_;
  const size_t last_n = core.last.size() - core.last_from;
  core.keep.assign(last_n + 1, 0);
  for (size_t k = 0; k < tail; k++) {
    const size_t a = last_n - 1 - k;
    bool clear = true;
    for (size_t i = 0; i < coming && clear; i++) clear = !core.last_drawn[a].Meets(core.coming[i]);
    core.keep[a] = clear;
  }
  // Left as they were only if nothing put back or drawn again shares a pixel with them.
  for (bool changed = tail > 0; changed;) {
    changed = false;
    for (size_t a = 0; a <= last_n; a++) {
      if (!core.keep[a]) continue;
      for (size_t b = 0; b <= last_n; b++)
        if (!core.keep[b] && core.last_drawn[a].Meets(core.last_drawn[b])) {
          core.keep[a] = 0;
          changed = true;
          break;
        }
    }
  }
}

void Renderer::Foresee(const DrawCommand& c, size_t first_point, DirtyRects& d) const {
  const PixelMap& map = core_->map;
  if (c.kind == DrawCommand::Kind::Line) {
    // As DrawLine notes it: a box per segment, each round end within it.
    const float hw = map.Length(c.thickness) * 0.5f;
    for (size_t k = first_point; k < c.points.size(); k++) {
      const Vec2 a = map.ToPixels(c.points[k]), b = map.ToPixels(c.points[k + 1 < c.points.size() ? k + 1 : k]);
      d.Add(std::min(a.x, b.x) - hw, std::min(a.y, b.y) - hw, std::max(a.x, b.x) + hw, std::max(a.y, b.y) + hw);
    }
    return;
  }
  Vec2 px[4];
  for (int k = 0; k < 4; k++) px[k] = map.ToPixels(c.corners[k]);
  d.Add(std::min({px[0].x, px[1].x, px[2].x, px[3].x}), std::min({px[0].y, px[1].y, px[2].y, px[3].y}),
        std::max({px[0].x, px[1].x, px[2].x, px[3].x}), std::max({px[0].y, px[1].y, px[2].y, px[3].y}));
}

namespace {

// A line that only gained or lost points at its end (a traced path): each segment and each
// round end is drawn on its own, so the part both share draws the same pixels. The first
// point from which they differ; 0 when they are not such a pair.
size_t GrownFrom(const DrawCommand& a, const DrawCommand& b) {
  if (a.kind != DrawCommand::Kind::Line || b.kind != DrawCommand::Kind::Line || a.thickness != b.thickness ||
      !(a.color == b.color) || a.points.size() == b.points.size())
    return 0;
  const size_t shared = std::min(a.points.size(), b.points.size());
  for (size_t i = 0; i < shared; i++)
    if (a.points[i].x != b.points[i].x || a.points[i].y != b.points[i].y) return 0;
  return shared;
}

}  // namespace

bool Renderer::WeighChange(const DrawCommand& c, size_t k, DirtyRects& span) {
  Core& core = *core_;
  const size_t lf = core.last_from;
  span.Clear();
  if (c.kind == DrawCommand::Kind::Image && c.sprite && c.sprite->streaming()) return false;
  if (k != kNone && SameCommand(c, core.last[lf + k], core.last_versions[lf + k])) {
    span = core.last_drawn[k];
    return true;
  }
  if (c.kind == DrawCommand::Kind::Text) return false;  // its box is known only once drawn
  Foresee(c, 0, span);
  const size_t grown = k != kNone ? GrownFrom(c, core.last[lf + k]) : 0;
  if (grown > 0) {
    // The segment into the first point they differ at, and all after it, in either line.
    Foresee(c, grown - 1, core.damage);
    Foresee(core.last[lf + k], grown - 1, core.damage);
    return true;
  }
  if (k != kNone) core.damage.Add(core.last_drawn[k]);
  core.damage.Add(span);
  return true;
}

bool Renderer::MapDamage(const std::vector<DrawCommand>& list, size_t from) {
  Core& core = *core_;
  const size_t lf = core.last_from;
  if (lf != from || lf > core.last.size()) return false;
  const size_t n = list.size() - from, m = core.last.size() - lf;
  if (core.last_drawn.size() != m + 1) return false;
  // Paired by place from the start, and from the end over the commands both end with.
  size_t tail = 0;
  while (tail < n && tail < m &&
         SameCommand(list[from + n - 1 - tail], core.last[lf + m - 1 - tail], core.last_versions[lf + m - 1 - tail]))
    tail++;
  core.damage.Clear();
  core.spans.resize(n);
  for (size_t i = 0; i < n; i++) {
    const size_t k = i >= n - tail ? i - (n - tail) + (m - tail) : i < m - tail ? i : kNone;
    if (!WeighChange(list[from + i], k, core.spans[i])) return false;
  }
  for (size_t k = n - tail; k < m - tail; k++) core.damage.Add(core.last_drawn[k]);  // gone
  return true;
}

bool Renderer::ClipExact(const DrawCommand& c) const {
  // SDL clips fills, plain triangles and unscaled blits to the pixel; a scaled blit samples
  // its picture from where the clipped part starts, and a text is a scaled block too.
  if (c.kind == DrawCommand::Kind::Line || c.kind == DrawCommand::Kind::Rect) return true;
  if (c.kind == DrawCommand::Kind::Text) return false;
  if (!c.sprite || !HasArea(c)) return true;
  auto* st = static_cast<SpriteTexture*>(c.sprite->backend_cache.get());
  if (c.sprite->streaming() || !st || st->owner.lock() != core_ || st->version != c.sprite->version() || !st->tex)
    return false;
  Vec2 px[4];
  for (int i = 0; i < 4; i++) px[i] = core_->map.ToPixels(c.corners[i]);
  SDL_Rect d;
  if (!BlitBox(c, px, &d)) return false;
  const SDL_Color col = ToSdl(c.color);
  if (col.a == 0 || d.w <= 0 || d.h <= 0) return true;
  const uint32_t key = (uint32_t{col.r} << 24) | (uint32_t{col.g} << 16) | (uint32_t{col.b} << 8) | col.a;
  if (d.w == st->w && d.h == st->h && key == 0xFFFFFFFF) return true;
  for (const auto& v : st->variants)
    if (v.w == d.w && v.h == d.h && v.tint == key) return true;
  return false;  // a copy may be made for it now
}

bool Renderer::RedrawDamage(const std::vector<DrawCommand>& list, size_t from) {
  Core& core = *core_;
  if (!MapDamage(list, from)) return false;
  const size_t n = list.size() - from, m = core.last.size() - core.last_from;
  const std::vector<PixelBox> boxes = core.damage.Within(core.layers.w, core.layers.h);
  long area = 0;
  for (const PixelBox& b : boxes) area += long{b.w} * b.h;
  if (boxes.size() > kMaxDamageBoxes || area > long{core.layers.w} * core.layers.h / 4) return false;
  core.again.assign(n, 0);
  for (size_t i = 0; i < n; i++) {
    if (!core.spans[i].Meets(core.damage)) continue;
    if (!ClipExact(list[from + i])) return false;
    core.again[i] = 1;
  }
  // Each box afresh from the cache, with whatever covers it drawn again, clipped to it.
  core.touching = nullptr;
  DirtyRects box;
  for (const PixelBox& b : boxes) {
    const SDL_Rect r{b.x, b.y, b.w, b.h};
    SDL_RenderSetClipRect(core.r, &r);
    SDL_RenderCopy(core.r, core.restore.from, &r, &r);
    box.Clear();
    box.Add(static_cast<float>(b.x), static_cast<float>(b.y), static_cast<float>(b.x + b.w), static_cast<float>(b.y + b.h));
    for (size_t i = 0; i < n; i++)
      if (core.again[i] && core.spans[i].Meets(box)) DrawOne(list, from + i, list.size());
    if (core.last_drawn[m].Meets(box)) DrawBars();
  }
  SDL_RenderSetClipRect(core.r, nullptr);
  core.kept_changed = false;
  for (size_t i = 0; i < n; i++)
    if (!core.again[i]) KeepAsDrawn(list[from + i]);
  if (core.kept_changed) {
    DrawWholeOverCache(list, from);  // a copy made just now: drawn from it everywhere
    return true;
  }
  core.drawn.resize(n + 1);
  for (size_t i = 0; i < n; i++) core.drawn[i] = core.spans[i];
  core.drawn[n] = core.last_drawn[m];
  stats_.commands_kept += static_cast<uint64_t>(std::count(core.again.begin(), core.again.end(), 0));
  stats_.clipped_redraws++;
  return true;
}

void Renderer::DrawWholeOverCache(const std::vector<DrawCommand>& list, size_t from) {
  Core& core = *core_;
  const size_t n = list.size() - from;
  SDL_RenderCopy(core.r, core.restore.from, nullptr, nullptr);
  core.drawn.resize(n + 1);
  for (DirtyRects& d : core.drawn) d.Clear();
  core.skip.assign(n, 0);
  core.covers.clear();
  core.touching = &core.drawn[0];
  DrawCommands(list, from, list.size());
  core.touching = &core.drawn[n];
  DrawBars();
  core.touching = nullptr;
}

void Renderer::RememberCommands(const std::vector<DrawCommand>& list) {
  Core& core = *core_;
  core.last = list;
  core.last_versions.resize(list.size());
  for (size_t i = 0; i < list.size(); i++) core.last_versions[i] = list[i].sprite ? list[i].sprite->version() : 0;
}

bool Renderer::HasArea(const DrawCommand& c) const {
  Vec2 px[4];
  for (int i = 0; i < 4; i++) px[i] = core_->map.ToPixels(c.corners[i]);
  const float area = (px[1] - px[0]).x * (px[3] - px[0]).y - (px[1] - px[0]).y * (px[3] - px[0]).x;
  return std::abs(area) >= 1e-3f;
}

void Renderer::DrawImage(const DrawCommand& c) {
  // A picture shrunk to nothing (the quiz hides its idle video players with scale 0) is not
  // uploaded: it would draw nothing, and a video texture per hidden player costs memory.
  if (!HasArea(c)) return;
  Vec2 px[4];
  for (int i = 0; i < 4; i++) px[i] = core_->map.ToPixels(c.corners[i]);
  if (BlitVideoAsItIs(c)) return;
  SpriteTexture* tex = TextureFor(core_, *c.sprite, stats_);
  if (!tex) return;
  SDL_Rect d;
  if (BlitBox(c, px, &d)) {
    SDL_Color col = ToSdl(c.color);
    if (col.a == 0 || d.w <= 0 || d.h <= 0) return;
    // A picture that changes every few frames (video) is scaled as it is drawn: a copy
    // would be made and thrown away with each new picture.
    if (c.sprite->streaming()) AskForDrawnSize(*c.sprite, *tex, d.w, d.h);
    bool baked = false;
    SDL_Texture* use = c.sprite->streaming() ? nullptr : ScaledVariant(*tex, d.w, d.h, col, &baked);
    if (!use) {
      use = tex->tex;
      baked = false;
    }
    const bool blend = col.a < 255 || !tex->opaque;
    if (core_->touching) core_->touching->Add(d.x, d.y, d.x + d.w, d.y + d.h);
    if (blend && !baked && use != tex->tex && BlendTintedIntoFrame(use, d, col)) return;
    SDL_SetTextureBlendMode(use, blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
    SDL_SetTextureColorMod(use, baked ? 255 : col.r, baked ? 255 : col.g, baked ? 255 : col.b);
    SDL_SetTextureAlphaMod(use, baked ? 255 : col.a);
    SDL_RenderCopy(core_->r, use, nullptr, &d);
    if (c.sprite->streaming() && col.a == 255 && tex->opaque)
      for (size_t k = 0; k < core_->covers.size(); k++) {
        const PixelBox& cov = core_->covers[k];
        if (cov.x == d.x && cov.y == d.y && cov.w == d.w && cov.h == d.h) core_->painted[k] = 1;
      }
    return;
  }
  DrawQuad(*core_, tex->tex, px, c.color, tex->opaque);
}

bool Renderer::BlendTintedIntoFrame(SDL_Texture* copy, const SDL_Rect& d, const SDL_Color& tint) {
  Core& core = *core_;
  SDL_Surface* frame = core.surface;
  if (!frame || SDL_MUSTLOCK(frame) || frame->format->format != SDL_PIXELFORMAT_ARGB8888) return false;
  if ((tint.r & tint.g & tint.b & tint.a) == 255 || SDL_GetRenderTarget(core.r) != nullptr) return false;
  int w = 0, h = 0;
  Uint32 format = 0;
  if (SDL_QueryTexture(copy, &format, nullptr, &w, &h) != 0 || w != d.w || h != d.h ||
      format != SDL_PIXELFORMAT_ARGB8888)
    return false;
  SDL_Rect on{};  // the part inside the frame
  const SDL_Rect whole{0, 0, frame->w, frame->h};
  if (!SDL_IntersectRect(&d, &whole, &on)) return true;
  SDL_RenderFlush(core.r);  // what is drawn before it is under it
  if (SDL_SetRenderTarget(core.r, copy) != 0) return false;
  constexpr int kBandPixels = 1 << 17;
  const int rows = std::clamp(kBandPixels / on.w, 1, on.h);
  std::vector<uint32_t>& px = core.tinting;
  px.resize(static_cast<size_t>(on.w) * rows);
  int y = 0;
  for (; y < on.h; y += rows) {
    const int n = std::min(rows, on.h - y);
    const SDL_Rect band{on.x - d.x, on.y - d.y + y, on.w, n};
    if (SDL_RenderReadPixels(core.r, &band, SDL_PIXELFORMAT_ARGB8888, px.data(), on.w * 4) != 0) break;
    auto* top = static_cast<unsigned char*>(frame->pixels) + static_cast<size_t>(on.y + y) * frame->pitch;
    SharedWorkers().Run(static_cast<size_t>(n), [&](size_t row) {
      auto* to = reinterpret_cast<uint32_t*>(top + row * frame->pitch) + on.x;
      BlendTinted(to, px.data() + row * on.w, static_cast<size_t>(on.w), tint.r, tint.g, tint.b, tint.a);
    });
  }
  SDL_SetRenderTarget(core.r, nullptr);
  if (y < on.h) {  // what could not be read back SDL blends itself, each row once
    const SDL_Rect from{on.x - d.x, on.y - d.y + y, on.w, on.h - y}, to{on.x, on.y + y, on.w, on.h - y};
    SDL_SetTextureBlendMode(copy, SDL_BLENDMODE_BLEND);
    SDL_SetTextureColorMod(copy, tint.r, tint.g, tint.b);
    SDL_SetTextureAlphaMod(copy, tint.a);
    SDL_RenderCopy(core.r, copy, &from, &to);
  }
  stats_.tinted_blends++;
  return true;
}

bool Renderer::BlitBox(const DrawCommand& c, Vec2 px[4], SDL_Rect* d) const {
  if (c.preserve_aspect && c.sprite->height() > 0)
    FitAspect(px, static_cast<float>(c.sprite->width()) / static_cast<float>(c.sprite->height()));
  AxisBox b;
  if (!software_ || !AxisAligned(px, &b) || b.flip_h || b.flip_v) return false;
  // Whole pixels, edges rounded, so the scaled copy and the direct blit cover the same.
  int x0 = static_cast<int>(std::lround(b.x)), y0 = static_cast<int>(std::lround(b.y));
  *d = {x0, y0, static_cast<int>(std::lround(b.x + b.w)) - x0, static_cast<int>(std::lround(b.y + b.h)) - y0};
  return true;
}

bool Renderer::BlitVideoAsItIs(const DrawCommand& c) {
  // A new video picture at its drawn size, opaque and untinted, goes straight from its pixels
  // into the frame: through a texture it would be copied twice. The blit is SDL's own, as
  // the texture's would be.
  Core& core = *core_;
  if (!core.surface || !c.sprite->streaming() || SDL_GetRenderTarget(core.r) != nullptr) return false;
  const Pixels* p = c.sprite->pixels();
  const SDL_Color col = ToSdl(c.color);
  if (!Drawable(p) || !p->opaque || PixelFormat(*p) != SDL_PIXELFORMAT_ARGB8888 || col.r != 255 || col.g != 255 ||
      col.b != 255 || col.a != 255)
    return false;
  Vec2 px[4];
  for (int i = 0; i < 4; i++) px[i] = core.map.ToPixels(c.corners[i]);
  SDL_Rect d;
  if (!BlitBox(c, px, &d) || d.w != p->width || d.h != p->height) return false;
  SDL_Surface* from = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<unsigned char*>(p->rgba.data()), p->width,
                                                         p->height, 32, p->width * 4, SDL_PIXELFORMAT_ARGB8888);
  if (!from) return false;
  SDL_SetSurfaceBlendMode(from, SDL_BLENDMODE_NONE);
  SDL_RenderFlush(core.r);  // what was asked before is in the frame first
  SDL_Rect at = d;
  const bool ok = SDL_BlitSurface(from, nullptr, core.surface, &at) == 0;
  SDL_FreeSurface(from);
  if (!ok) return false;
  if (core.touching) core.touching->Add(d.x, d.y, d.x + d.w, d.y + d.h);
  for (size_t k = 0; k < core.covers.size(); k++) {
    const PixelBox& cov = core.covers[k];
    if (cov.x == d.x && cov.y == d.y && cov.w == d.w && cov.h == d.h) core.painted[k] = 1;
  }
  stats_.direct_blits++;
  return true;
}

void Renderer::KeepAsDrawn(const DrawCommand& c) {
  // A picture left as drawn is still shown: the sizes it is drawn at are noted as if drawn,
  // so the copies made for them, and so the frames after, are as a full redraw makes them.
  if (c.kind != DrawCommand::Kind::Image || !c.sprite || !HasArea(c)) return;
  auto* st = static_cast<SpriteTexture*>(c.sprite->backend_cache.get());
  if (!st || st->owner.lock() != core_ || st->version != c.sprite->version() || !st->tex) return;
  Vec2 px[4];
  for (int i = 0; i < 4; i++) px[i] = core_->map.ToPixels(c.corners[i]);
  SDL_Rect d;
  const SDL_Color col = ToSdl(c.color);
  if (!BlitBox(c, px, &d) || col.a == 0 || d.w <= 0 || d.h <= 0) return;
  bool baked = false;
  const uint64_t copies = stats_.scaled_copies;
  if (c.sprite->streaming())
    AskForDrawnSize(*c.sprite, *st, d.w, d.h);
  else
    ScaledVariant(*st, d.w, d.h, col, &baked);
  // A copy made just now is drawn from this frame on (a level or two off the direct blit).
  if (stats_.scaled_copies != copies) core_->kept_changed = true;
}

void Renderer::AskForDrawnSize(const Sprite& s, SpriteTexture& st, int w, int h) {
  // Scaling a video picture as it is drawn costs a frame more than the rest of a busy screen;
  // its player can deliver it at the drawn size instead, scaled on its decoder's thread. Asked
  // only for a size that held for two frames (not while the picture grows or shrinks), and
  // never beyond the output: a picture zoomed past the screen is clipped anyway.
  auto* target = dynamic_cast<const RenderTexture*>(&s);
  if (!target || (w == st.w && h == st.h)) return;
  const bool steady = st.scaled_w == w && st.scaled_h == h && st.scaled_frame + 1 == core_->frame;
  st.scaled_w = w;
  st.scaled_h = h;
  st.scaled_frame = core_->frame;
  if (!steady || w > core_->map.width || h > core_->map.height) return;
  target->cpu_scaled_width = w;
  target->cpu_scaled_height = h;
}

SDL_Texture* Renderer::ScaledVariant(SpriteTexture& st, int w, int h, const SDL_Color& tint, bool* baked) {
  constexpr uint32_t kUntinted = 0xFFFFFFFF;
  const uint32_t key = (uint32_t{tint.r} << 24) | (uint32_t{tint.g} << 16) | (uint32_t{tint.b} << 8) | tint.a;
  *baked = true;
  uint64_t frame = core_->frame;
  // Not drawn in the frame before: it is a new screen's, as if uploaded now (a picture an
  // earlier screen showed too, such as a week's background).
  const bool appears = st.uploaded == frame || (st.asked != frame && st.asked + 1 != frame);
  st.asked = frame;
  if (w <= 0 || h <= 0 || (w == st.w && h == st.h && key == kUntinted)) return nullptr;
  for (auto& v : st.variants)
    if (v.w == w && v.h == h && v.tint == key) {
      v.used = frame;
      return v.tex;
    }
  // Only a size seen in the previous frame too: a picture that grows every frame (an
  // animation) keeps the direct scaled path instead of making a copy per frame. (A copy
  // with the tint baked in rounds a level or two differently from the direct blit.)
  bool stable = false, seen = false;
  for (auto& v : st.seen)
    if (v.w == w && v.h == h && v.tint == key) {
      seen = true;
      stable = v.used + 1 == frame;
      v.used = frame;
      break;
    }
  if (!seen) {
    if (st.seen.size() >= 2 * SpriteTexture::kMaxVariants) st.seen.erase(st.seen.begin());
    st.seen.push_back({nullptr, w, h, frame, key});
  }
  if (stable) return MakeVariant(st, w, h, tint, key);
  // A picture new in this frame (a new screen's) is copied at once, scaled but not
  // tinted, and drawn with its tint: the direct blit scales into a scratch surface the
  // same way before it tints and blends, so the copy looks exactly like it. A picture
  // drawn without blending (opaque, not faded) takes the tint into the copy as well: the
  // direct blit tints it on its way in just as the copy is tinted.
  // One such copy per picture and frame: a new picture drawn at many sizes at once (stars
  // bursting out) is scaled as drawn instead.
  if (!appears || (w == st.w && h == st.h)) return nullptr;
  if (st.opaque && tint.a == 255) {
    if (st.copied_new == frame) return nullptr;
    st.copied_new = frame;
    return MakeVariant(st, w, h, tint, key);
  }
  *baked = key == kUntinted;
  for (auto& v : st.variants)
    if (v.w == w && v.h == h && v.tint == kUntinted) {
      v.used = frame;
      return v.tex;
    }
  if (st.copied_new == frame) return nullptr;
  st.copied_new = frame;
  return MakeVariant(st, w, h, SDL_Color{255, 255, 255, 255}, kUntinted);
}

SDL_Texture* Renderer::MakeVariant(SpriteTexture& st, int w, int h, const SDL_Color& tint, uint32_t key) {
  const uint64_t frame = core_->frame;
  if (st.variants.size() >= SpriteTexture::kMaxVariants) {
    auto oldest = std::min_element(st.variants.begin(), st.variants.end(),
                                   [](auto& a, auto& b) { return a.used < b.used; });
    SDL_DestroyTexture(oldest->tex);
    st.variants.erase(oldest);
  }
  // The untinted copy of that size, when there is one, is already scaled: tinting it 1:1
  // is what tinting while scaling does after its own scaling step, and it is let go.
  auto untinted = std::find_if(st.variants.begin(), st.variants.end(), [&](const SpriteTexture::Variant& v) {
    return key != 0xFFFFFFFF && v.w == w && v.h == h && v.tint == 0xFFFFFFFF;
  });
  SDL_Texture* from = untinted != st.variants.end() ? untinted->tex : st.tex;
  SDL_Texture* t = SDL_CreateTexture(core_->r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
  if (!t) return nullptr;
  // SDL's software renderer scales a tinted picture, then tints it pixel by pixel in its
  // generic blitter, several times slower than its plain scaling (a tinted full-screen
  // background: most of a new screen's first frame). The same two steps, the tint done here.
  const bool tint_here = software_ && key != 0xFFFFFFFF;
  SDL_SetTextureBlendMode(from, SDL_BLENDMODE_NONE);
  SDL_SetTextureColorMod(from, tint_here ? 255 : tint.r, tint_here ? 255 : tint.g, tint_here ? 255 : tint.b);
  SDL_SetTextureAlphaMod(from, tint_here ? 255 : tint.a);
  SDL_Texture* drawing_into = SDL_GetRenderTarget(core_->r);  // the cached layers, or the frame
  SDL_SetRenderTarget(core_->r, t);
  SDL_RenderCopy(core_->r, from, nullptr, nullptr);
  if (tint_here) {
    constexpr int kBandPixels = 1 << 17;
    const int rows = std::clamp(kBandPixels / w, 1, h);
    std::vector<uint32_t>& px = core_->tinting;
    px.resize(static_cast<size_t>(w) * rows);
    bool read = true;
    for (int y = 0; y < h && read; y += rows) {
      const SDL_Rect band{0, y, w, std::min(rows, h - y)};
      read = SDL_RenderReadPixels(core_->r, &band, SDL_PIXELFORMAT_ARGB8888, px.data(), w * 4) == 0;
      if (!read) break;
      MultiplyTint(px.data(), static_cast<size_t>(w) * band.h, tint.r, tint.g, tint.b, tint.a);
      SDL_UpdateTexture(t, &band, px.data(), w * 4);
    }
    if (!read) {
      SDL_SetTextureColorMod(from, tint.r, tint.g, tint.b);  // as SDL tints it, then
      SDL_SetTextureAlphaMod(from, tint.a);
      SDL_RenderCopy(core_->r, from, nullptr, nullptr);
    }
  }
  SDL_SetRenderTarget(core_->r, drawing_into);
  if (untinted != st.variants.end()) {
    SDL_DestroyTexture(untinted->tex);
    st.variants.erase(untinted);
  }
  SDL_SetTextureScaleMode(t, SDL_ScaleModeNearest);  // drawn 1:1
  st.variants.push_back({t, w, h, frame, key});
  stats_.scaled_copies++;
  return t;
}

void Renderer::DrawRect(const DrawCommand& c) {
  Vec2 px[4];
  for (int i = 0; i < 4; i++) px[i] = core_->map.ToPixels(c.corners[i]);
  DrawQuad(*core_, nullptr, px, c.color);
}

void Renderer::DrawText(const DrawCommand& c) {
  Core& core = *core_;
  Vec2 px[4];
  for (int i = 0; i < 4; i++) px[i] = core.map.ToPixels(c.corners[i]);
  int size = static_cast<int>(std::lround(core.map.Length(c.font_size)));
  if (size < 1) return;
  size = std::min(size, 512);
  TextKey key;
  key.text = c.text;
  key.px = size;
  key.bold = c.bold;
  float rect_w = EdgeLength(px[0], px[1]);
  key.wrap = c.wrap && rect_w >= 1 ? static_cast<int>(rect_w) : 0;
  key.outline = c.outline > 0 ? std::max(1, static_cast<int>(std::lround(core.map.Length(c.outline)))) : 0;
  key.align = c.align;
  Color tint = c.color;
  if (software_) {
    SDL_Color ink = ToSdl(c.color);
    key.rgb = (static_cast<uint32_t>(ink.r) << 16) | (static_cast<uint32_t>(ink.g) << 8) | ink.b;
    tint = {1, 1, 1, c.color.a};
  }
  const TextEntry* e = core.texts->Get(key, core.frame);
  if (!e) return;
  Vec2 block[4];
  PlaceBlock(px, static_cast<float>(e->w), static_cast<float>(e->h), c.align, c.valign, {0, 0}, block);
  Vec2 u = UnitAxis(px[0], px[1], {1, 0}), v = UnitAxis(px[0], px[3], {0, -1});
  if (e->outline) {
    // The outline is larger than the fill on every side; centre it on the fill.
    int ow = 0, oh = 0;
    SDL_QueryTexture(e->outline, nullptr, nullptr, &ow, &oh);
    Vec2 mid = (block[0] + block[2]) * 0.5f;
    Vec2 hu = u * (static_cast<float>(ow) * 0.5f), hv = v * (static_cast<float>(oh) * 0.5f);
    Vec2 quad[4] = {mid - hu - hv, mid + hu - hv, mid + hu + hv, mid - hu + hv};
    DrawQuad(core, e->outline, quad, Color{1, 1, 1, c.color.a});
  }
  if (e->fill) DrawQuad(core, e->fill, block, tint);
  if (c.caret) {
    // A bar after the last character of a one-line input.
    float cw = std::max(2.0f, static_cast<float>(size) / 14.0f);
    float lh = static_cast<float>(e->line_height);
    Vec2 o = block[0] + u * static_cast<float>(e->last_line_width);
    Vec2 quad[4] = {o, o + u * cw, o + u * cw + v * lh, o + v * lh};
    DrawQuad(core, nullptr, quad, c.color);
  }
}

void Renderer::DrawLine(const DrawCommand& c) {
  Core& core = *core_;
  if (c.points.empty()) return;
  float hw = core.map.Length(c.thickness) * 0.5f;
  if (!(hw > 0)) return;
  core.points.clear();
  for (Vec2 p : c.points) core.points.push_back(core.map.ToPixels(p));
  std::vector<Vec2> verts;
  core.indices.clear();
  TessellatePolyline(core.points, hw, verts, core.indices);
  SDL_Color col = ToSdl(c.color);
  if (col.a == 0 || verts.empty()) return;
  if (core.touching) {
    // A box per segment and per round end: one around a winding path would hold most of it.
    for (size_t i = 0; i < core.points.size(); i++) {
      const Vec2 a = core.points[i], b = core.points[i + 1 < core.points.size() ? i + 1 : i];
      core.touching->Add(std::min(a.x, b.x) - hw, std::min(a.y, b.y) - hw, std::max(a.x, b.x) + hw,
                         std::max(a.y, b.y) + hw);
    }
  }
  core.verts.clear();
  for (Vec2 v : verts) core.verts.push_back({{v.x, v.y}, col, {0, 0}});
  // An opaque line needs no blending: where fans and quads overlap they paint the same.
  SDL_SetRenderDrawBlendMode(core.r, col.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  SDL_RenderGeometry(core.r, nullptr, core.verts.data(), static_cast<int>(core.verts.size()),
                     core.indices.data(), static_cast<int>(core.indices.size()));
}

void Renderer::DrawBars() {
  Core& core = *core_;
  const PixelMap& m = core.map;
  float w = static_cast<float>(m.width), h = static_cast<float>(m.height);
  Vec2 tl = m.ToPixels({0, static_cast<float>(kDesignHeight)});
  Vec2 br = m.ToPixels({static_cast<float>(kDesignWidth), 0});
  SDL_SetRenderDrawColor(core.r, 0, 0, 0, 255);
  SDL_SetRenderDrawBlendMode(core.r, SDL_BLENDMODE_NONE);
  SDL_FRect bars[4] = {{0, 0, tl.x, h}, {br.x, 0, w - br.x, h}, {0, 0, w, tl.y}, {0, br.y, w, h - br.y}};
  for (auto& b : bars)
    if (b.w > 0 && b.h > 0) {
      if (core.touching) core.touching->Add(b.x, b.y, b.x + b.w, b.y + b.h);
      SDL_RenderFillRectF(core.r, &b);
    }
}

void Renderer::Present() {
  if (core_->window) SDL_RenderPresent(core_->r);
}

void Renderer::Finish() {
  SDL_RenderFlush(core_->r);
  if (core_->surface) return;
  unsigned char px[4];
  SDL_Rect one{0, 0, 1, 1};
  SDL_RenderReadPixels(core_->r, &one, SDL_PIXELFORMAT_RGBA32, px, 4);
}

Pixels Renderer::ReadPixels() {
  Pixels out;
  out.width = width();
  out.height = height();
  out.rgba.resize(static_cast<size_t>(out.width) * out.height * 4);
  if (core_->surface) {
    SDL_Surface* s = core_->surface;
    SDL_ConvertPixels(s->w, s->h, s->format->format, s->pixels, s->pitch, SDL_PIXELFORMAT_RGBA32,
                      out.rgba.data(), out.width * 4);
  } else if (SDL_RenderReadPixels(core_->r, nullptr, SDL_PIXELFORMAT_RGBA32, out.rgba.data(), out.width * 4) != 0) {
    Log::Error("Frame could not be read back: ", SDL_GetError());
    out.rgba.assign(out.rgba.size(), 0);
  }
  return out;
}

bool Renderer::SavePng(const std::string& path) {
  SDL_Surface* s = core_->surface;
  SDL_Surface* owned = nullptr;
  if (!s) {
    Pixels p = ReadPixels();
    owned = SDL_CreateRGBSurfaceWithFormat(0, p.width, p.height, 32, SDL_PIXELFORMAT_RGBA32);
    if (owned) {
      for (int y = 0; y < p.height; y++)
        std::copy_n(p.rgba.data() + static_cast<size_t>(y) * p.width * 4, p.width * 4,
                    static_cast<unsigned char*>(owned->pixels) + static_cast<size_t>(y) * owned->pitch);
    }
    s = owned;
  }
  bool ok = s && IMG_SavePNG(s, path.c_str()) == 0;
  if (!ok) Log::Warn("Screenshot could not be written: ", path, " (", IMG_GetError(), ")");
  if (owned) SDL_FreeSurface(owned);
  return ok;
}

}  // namespace brivo::sdl
