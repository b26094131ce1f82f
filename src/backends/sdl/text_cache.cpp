/*
 * Turns texts into SDL textures and keeps them by key, so that a repeated text costs one lookup. A
 * miss opens or reuses a font for the size, weight and outline, renders the text to a surface and
 * uploads it, with a second texture for the outline. Font files are read into memory on first
 * need, and every open font reads from those buffers. Texts and fonts carry the frame of their
 * last use, by which eviction drops them separately.
 */
#include "backends/sdl/text_cache.h"

#include <filesystem>
#include <functional>

#include "engine/files.h"
#include "engine/log.h"
#include "backends/sdl/renderer.h"

namespace brivo::sdl {

// Covers every field that the key's equality compares. Each step depends on the hash so far, so
// equal values in different fields do not cancel out.
size_t TextKeyHash::operator()(const TextKey& k) const {
  size_t h = std::hash<std::string>()(k.text);
  auto mix = [&h](size_t v) { h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); };
  mix(static_cast<size_t>(k.px));
  mix(static_cast<size_t>(k.bold));
  mix(static_cast<size_t>(k.wrap));
  mix(static_cast<size_t>(k.outline));
  mix(static_cast<size_t>(k.align));
  mix(static_cast<size_t>(k.rgb));
  return h;
}

TextCache::TextCache(SDL_Renderer* r) : r_(r) {
  // On failure FontFor gives null for every request, and so no text is rasterised.
  ttf_ok_ = TTF_Init() == 0;
  if (!ttf_ok_) Log::Error("SDL_ttf could not start: ", TTF_GetError());
}

// Fonts are closed before TTF_Quit, which ends the library they belong to. The renderer must still
// exist here, as the textures were made from it.
TextCache::~TextCache() {
  for (auto& [k, e] : entries_) Free(e);
  entries_.clear();
  for (auto& [k, f] : fonts_) TTF_CloseFont(f.font);
  fonts_.clear();
  if (ttf_ok_) TTF_Quit();
}

void TextCache::Free(TextEntry& e) {
  if (e.fill) SDL_DestroyTexture(e.fill);
  if (e.outline) SDL_DestroyTexture(e.outline);
  e.fill = e.outline = nullptr;
}

bool TextCache::LoadFaces() {
  // The disk is searched once; with no font, later texts neither search nor log again.
  if (faces_tried_) return !face_bytes_[0].empty();
  faces_tried_ = true;
  namespace fs = std::filesystem;
  const char* names[2] = {"ComicNeue-Regular", "ComicNeue-Bold"};
  std::string dir = Renderer::FontDirectory();
  for (int i = 0; i < 2; i++) {
    // The first file that can be read wins, so .otf is preferred to .ttf.
    for (const char* ext : {".otf", ".ttf"}) {
      fs::path p = fs::path(dir) / (std::string(names[i]) + ext);
      std::optional<std::string> bytes = files::ReadAll(p.string());
      if (!bytes) continue;
      face_bytes_[i] = std::move(*bytes);
      break;
    }
  }
  // The regular face is required: a bold file alone does not count as a font.
  if (face_bytes_[0].empty()) {
    Log::Warn("Font not found in ", dir, ": texts are not drawn");
    return false;
  }
  if (face_bytes_[1].empty()) face_bytes_[1] = face_bytes_[0];  // bold falls back to regular
  return true;
}

// False until the first text has asked for a font, because only that loads the faces.
bool TextCache::HasFont() const { return !face_bytes_[0].empty(); }

TTF_Font* TextCache::FontFor(int px, bool bold, int outline, uint64_t frame) {
  if (!ttf_ok_ || !LoadFaces()) return nullptr;
  auto key = std::make_tuple(px, bold, outline);
  auto it = fonts_.find(key);
  if (it == fonts_.end()) {
    const std::string& bytes = face_bytes_[bold ? 1 : 0];
    // SDL reads from the buffer without copying it, so face_bytes_ must stay unchanged while a
    // font is open.
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    // The 1 hands rw to SDL_ttf, which closes it with the font or when opening fails.
    TTF_Font* f = rw ? TTF_OpenFontRW(rw, 1, px) : nullptr;
    if (!f) {
      Log::Error("Font could not be opened at size ", px, ": ", TTF_GetError());
      return nullptr;
    }
    TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
    // The outline is a setting of the font object, so each outline width gets a font of its own.
    if (outline > 0) TTF_SetFontOutline(f, outline);
    it = fonts_.emplace(key, Font{f, frame}).first;
  }
  it->second.last_used = frame;
  return it->second.font;
}

// Takes over the surface and frees it in either case. Null passes through, so a failed rendering
// ends as a null texture.
SDL_Texture* TextCache::ToTexture(SDL_Surface* s) {
  if (!s) return nullptr;
  SDL_Texture* t = SDL_CreateTextureFromSurface(r_, s);
  SDL_FreeSurface(s);
  if (t) {
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
  }
  return t;
}

// The pointer stays good until Evict drops the entry: adding others to an unordered_map does not
// move it.
const TextEntry* TextCache::Get(const TextKey& key, uint64_t frame) {
  auto it = entries_.find(key);
  if (it != entries_.end()) {
    it->second.last_used = frame;
    return &it->second;
  }
  TTF_Font* font = FontFor(key.px, key.bold, 0, frame);
  if (!font) return nullptr;
  const SDL_Color white{255, 255, 255, 255};
  // The casts keep the low byte of each shift: 0xff8000 gives 255, 128, 0.
  const SDL_Color ink{static_cast<Uint8>(key.rgb >> 16), static_cast<Uint8>(key.rgb >> 8),
                      static_cast<Uint8>(key.rgb), 255};
  int wrapped_align = key.align == 0   ? TTF_WRAPPED_ALIGN_LEFT
                      : key.align == 2 ? TTF_WRAPPED_ALIGN_RIGHT
                                       : TTF_WRAPPED_ALIGN_CENTER;
  TextEntry e;
  e.last_used = frame;
  e.line_height = TTF_FontHeight(font);
  // An empty text keeps this height with width 0 and no texture, so a caret still has a line to
  // stand in.
  e.h = e.line_height;
  if (!key.text.empty()) {
    // Set for every text, as keys that differ only in alignment share one font.
    TTF_SetFontWrappedAlign(font, wrapped_align);
    SDL_Surface* s = TTF_RenderUTF8_Blended_Wrapped(font, key.text.c_str(), ink,
                                                    static_cast<Uint32>(key.wrap));
    if (s) {
      // Read now, because ToTexture frees the surface.
      e.w = s->w;
      e.h = s->h;
    }
    e.fill = ToTexture(s);
    rasterised_++;
    // For "ab\ncd" the caret follows "cd". A text ending in a newline leaves the last line empty
    // and its width 0; one with no newline takes the block's width.
    size_t nl = key.text.rfind('\n');
    std::string last = nl == std::string::npos ? key.text : key.text.substr(nl + 1);
    int lw = 0, lh = 0;
    if (!last.empty() && TTF_SizeUTF8(font, last.c_str(), &lw, &lh) == 0) e.last_line_width = lw;
    if (nl == std::string::npos) e.last_line_width = e.w;
    if (key.outline > 0) {
      if (TTF_Font* of = FontFor(key.px, key.bold, key.outline, frame)) {
        TTF_SetFontWrappedAlign(of, wrapped_align);
        // The outline font is wider by the outline on each side; keep the same line breaks.
        Uint32 wrap = key.wrap > 0 ? static_cast<Uint32>(key.wrap + 2 * key.outline) : 0;
        // With wrap 200 and outline 3 the limit is 206. A wrap of 0 must stay 0, or the outline
        // would break where the fill does not.
        e.outline = ToTexture(TTF_RenderUTF8_Blended_Wrapped(of, key.text.c_str(), white, wrap));
        e.outline_px = key.outline;
        rasterised_++;
      }
    }
  }
  // Stored even if a texture is null, so a text that fails to render is not tried again every
  // frame.
  return &entries_.emplace(key, e).first->second;
}

// With a limit of 600, a text last used in frame 100 stays in frame 700 and goes in 701. The frame
// passed must not be lower than an earlier one, since the unsigned difference would wrap and drop
// the entry.
void TextCache::Evict(uint64_t frame, uint64_t frames) {
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (frame - it->second.last_used > frames) {
      Free(it->second);
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
  // A cached text does not refresh its font, so a font can close while its texts live on; their
  // textures do not need it, and FontFor reopens it from memory.
  for (auto it = fonts_.begin(); it != fonts_.end();) {
    if (frame - it->second.last_used > frames) {
      TTF_CloseFont(it->second.font);
      it = fonts_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace brivo::sdl
