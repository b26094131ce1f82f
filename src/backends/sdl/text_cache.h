#pragma once
// Internal to the renderer: fonts and rasterised texts. A text is rendered once per (text,
// size, bold, wrap width, outline, alignment) and tinted when drawn, so an unchanged frame
// rasterises nothing; entries unused for a while are dropped.
#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>

namespace brivo::sdl {

struct TextKey {
  std::string text;
  int px = 0;
  bool bold = false;
  int wrap = 0;  // pixels; 0 breaks at newlines only
  int outline = 0;
  int align = 1;
  // The glyphs' colour, baked in on the software renderer (its colour modulation is many
  // times slower than a plain blit); white everywhere else, tinted when drawn.
  uint32_t rgb = 0xffffff;
  friend bool operator==(const TextKey&, const TextKey&) = default;
};

struct TextKeyHash {
  size_t operator()(const TextKey& k) const;
};

struct TextEntry {
  SDL_Texture* fill = nullptr;     // white glyphs; null for an empty text
  SDL_Texture* outline = nullptr;  // white outline, drawn first; null without outline
  int w = 0, h = 0;                // size of the fill block
  int line_height = 0;
  int last_line_width = 0;         // where a caret goes
  int outline_px = 0;
  uint64_t last_used = 0;
};

class TextCache {
 public:
  explicit TextCache(SDL_Renderer* r);
  ~TextCache();
  TextCache(const TextCache&) = delete;
  TextCache& operator=(const TextCache&) = delete;

  // The entry for a key, rasterising it when it is new. Null when no font is available.
  const TextEntry* Get(const TextKey& key, uint64_t frame);
  // Drops texts and fonts unused for more than `frames` frames.
  void Evict(uint64_t frame, uint64_t frames);

  uint64_t rasterised() const { return rasterised_; }
  size_t size() const { return entries_.size(); }
  bool HasFont() const;

 private:
  struct Font {
    TTF_Font* font = nullptr;
    uint64_t last_used = 0;
  };
  TTF_Font* FontFor(int px, bool bold, int outline, uint64_t frame);
  bool LoadFaces();
  SDL_Texture* ToTexture(SDL_Surface* s);
  void Free(TextEntry& e);

  SDL_Renderer* r_;
  bool ttf_ok_ = false;
  bool faces_tried_ = false;
  std::string face_bytes_[2];  // regular, bold; fonts read from these buffers
  std::map<std::tuple<int, bool, int>, Font> fonts_;
  std::unordered_map<TextKey, TextEntry, TextKeyHash> entries_;
  uint64_t rasterised_ = 0;
};

}  // namespace brivo::sdl
