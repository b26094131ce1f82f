#pragma once
// Executes a draw list with SDL_Renderer, into a window or into a software surface for
// headless screenshots. The 1920 x 1080 design space is fitted whole into the output with
// DesignFit and centred; what lies outside it is black.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets.h"
#include "engine/draw.h"

struct SDL_Window;
struct SDL_Texture;
struct SDL_Color;
struct SDL_Rect;

namespace brivo::sdl {

struct SpriteTexture;
class DirtyRects;
struct PixelBox;

struct RenderStats {
  uint64_t frames = 0;
  uint64_t texts_rasterised = 0;  // SDL_ttf renders, over the renderer's life
  uint64_t textures_uploaded = 0;  // sprite uploads (first use or a new version)
  uint64_t textures_released = 0;  // lean: textures let go of, unused
  uint64_t scaled_copies = 0;      // software renderer: pictures scaled once for reuse
  uint64_t layer_caches = 0;       // software renderer: unchanged leading layers drawn into a cache
  uint64_t hidden_fills = 0;
  uint64_t partial_restores = 0;   // offscreen: frames that put back only what the last one drew over the cache
  uint64_t commands_kept = 0;      // offscreen: trailing commands left as the last frame drew them       // software renderer: fills left out under an opaque video picture
  uint64_t clipped_redraws = 0;    // offscreen: frames drawn again only where they differ from the last
  uint64_t direct_blits = 0;       // offscreen: video pictures put in the frame from their pixels
  uint64_t tinted_blends = 0;      // offscreen: tinted pictures blended into the frame by the renderer itself
  size_t text_cache_entries = 0;
  size_t commands = 0;  // in the last frame
};

class Renderer {
 public:
  // An accelerated renderer for the window when the machine has one, software otherwise.
  // Null (and a log line) when neither can be created.
  static std::unique_ptr<Renderer> ForWindow(SDL_Window* window, bool vsync = true,
                                             bool force_software = false);
  // A software renderer on a w x h RGBA surface; needs no display and no SDL_Init.
  static std::unique_ptr<Renderer> Offscreen(int w, int h);
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Clears, draws the commands in order and the black bars. Does not present.
  void Draw(const std::vector<DrawCommand>& list);
  // The last Draw left out commands an opaque cover hid: the next frame must be drawn even
  // when its list is the same.
  bool LeftOutHidden() const { return left_out_hidden_; }
  // Window only: shows what Draw drew.
  void Present();
  // Waits until the GPU has drawn the frame (for timing; the software renderer is done
  // when Draw returns).
  void Finish();
  // The last drawn frame as PNG; false (and a log line) when it cannot be written.
  // On a window, call it between Draw and Present.
  bool SavePng(const std::string& path);
  // The last drawn frame, RGBA, top row first.
  Pixels ReadPixels();

  int width() const;  // output size in pixels
  int height() const;
  bool software() const { return software_; }
  std::string name() const;  // SDL's renderer name ("software", "opengl", ...)
  const RenderStats& stats() const { return stats_; }
  // Whether pictures let go of their decoded pixels once uploaded, and textures not drawn
  // for kUnusedTextureFrames frames shown are let go of (on by default on a GPU).
  void SetLeanTextures(bool on);
  // A frame shown again without a Draw (the window keeps the last one): it counts towards
  // the age of unused textures.
  void KeepFrame();

  // Where the font files are looked up (ComicNeue-Regular / -Bold, .otf or .ttf). The
  // default is the build's font folder, or $BRIVO_FONT_DIR when set.
  static void SetFontDirectory(const std::string& dir);
  static std::string FontDirectory();

  // Frames an unused text stays cached.
  static constexpr int kTextCacheFrames = 120;
  // Lean: frames shown that an unused picture's texture stays, and how often that is looked at.
  static constexpr uint64_t kUnusedTextureFrames = 600;
  static constexpr uint64_t kTextureSweepFrames = 60;

  struct Core;  // the SDL renderer and what belongs to it; internal

 private:
  Renderer() = default;
  void Init();
  void DrawFrame(const std::vector<DrawCommand>& list);
  void PrepareUploads(const std::vector<DrawCommand>& list);
  void DrawCommands(const std::vector<DrawCommand>& list, size_t from, size_t to);
  void DrawOne(const std::vector<DrawCommand>& list, size_t i, size_t to);
  // Offscreen, over the same cache: puts back and draws again, clipped, only where this frame
  // differs from the last (a traced path's new end); false, with nothing drawn, when that
  // could not give the pixels of the whole frame.
  bool RedrawDamage(const std::vector<DrawCommand>& list, size_t from);
  bool MapDamage(const std::vector<DrawCommand>& list, size_t from);  // core.damage, core.spans
  // One command's boxes, and what it adds to the damage against the last frame's command k.
  bool WeighChange(const DrawCommand& c, size_t k, DirtyRects& span);
  bool ClipExact(const DrawCommand& c) const;  // drawn clipped, the same pixels as drawn whole
  void DrawWholeOverCache(const std::vector<DrawCommand>& list, size_t from);
  // Where a command other than a text draws; a line from its point first_point on.
  void Foresee(const DrawCommand& c, size_t first_point, DirtyRects& d) const;
  // Offscreen, over the same cache: the commands after it, the unchanged ones at the end that
  // share no pixel with the rest left as the last frame drew them (a text, buttons).
  void DrawOverCache(const std::vector<DrawCommand>& list, size_t from);
  // Marks in `skip` (one per command from `from`) the last frame's unchanged trailing
  // commands that stand apart, and puts back from the cache what the others drew.
  void PutBackAllBut(const std::vector<DrawCommand>& list, size_t from, SDL_Texture* cache, std::vector<char>& skip);
  void PutBack(const DirtyRects& boxes, SDL_Texture* cache);
  const std::vector<PixelBox>& Bare(const DirtyRects& boxes);  // the boxes, less the covers
  void FindCovers(const std::vector<DrawCommand>& list, size_t from, size_t tail);
  bool OpaqueVideoBox(const DrawCommand& c, PixelBox* box) const;
  void KeepAsDrawn(const DrawCommand& c);
  bool BlitVideoAsItIs(const DrawCommand& c);
  bool BlitBox(const DrawCommand& c, Vec2 px[4], SDL_Rect* d) const;  // software: the blit's whole pixels
  // How many commands this frame and the last end with unchanged (none while video plays).
  size_t UnchangedTail(const std::vector<DrawCommand>& list, size_t from) const;
  // Where the commands before that tail will draw (core.coming); the tail, or 0 when a
  // changed text could outgrow its box.
  size_t MapComing(const std::vector<DrawCommand>& list, size_t from, size_t tail);
  // core.keep: the last frame's commands in that tail that nothing coming or put back meets.
  void ChooseKept(size_t coming, size_t tail);
  // The software renderer keeps the frame's steady lead (the commands unchanged since the
  // last frame) drawn in layer textures, and draws only what comes after them.
  size_t UnchangedLead(const std::vector<DrawCommand>& list) const;
  bool PlanLayers(size_t same, int w, int h);  // true: the cached layers may grow
  bool RenderIntoLayer(SDL_Texture*& tex, int w, int h);
  void BuildLayers(const std::vector<DrawCommand>& list, size_t same, int w, int h);
  void GrowLayers(const std::vector<DrawCommand>& list, size_t same, int w, int h);
  size_t StartFromLayers();  // the frame begins with the layers (or cleared); the next command
  void RememberCommands(const std::vector<DrawCommand>& list);
  bool HasArea(const DrawCommand& c) const;  // covers pixels at all
  // A plain fill that an opaque video picture among the next commands (before `to`) covers.
  bool HiddenBehindVideo(const std::vector<DrawCommand>& list, size_t i, size_t to) const;
  void DrawImage(const DrawCommand& c);
  void DrawRect(const DrawCommand& c);
  void DrawText(const DrawCommand& c);
  void DrawLine(const DrawCommand& c);
  void DrawBars();
  // A copy of the picture at w x h to blit 1:1, or null to scale it as drawn; `baked`
  // says whether the copy carries the tint.
  SDL_Texture* ScaledVariant(SpriteTexture& st, int w, int h, const SDL_Color& tint, bool* baked);
  SDL_Texture* MakeVariant(SpriteTexture& st, int w, int h, const SDL_Color& tint, uint32_t key);
  // Blends a copy made at its drawn size with its tint straight into the offscreen frame, as
  // SDL would but side by side on the workers; false where it cannot (SDL draws it then).
  bool BlendTintedIntoFrame(SDL_Texture* copy, const SDL_Rect& d, const SDL_Color& tint);
  // A video picture scaled as it is drawn: tells its player the size to deliver instead.
  void AskForDrawnSize(const Sprite& s, SpriteTexture& st, int w, int h);

  std::shared_ptr<Core> core_;
  bool software_ = false;
  bool left_out_hidden_ = false;
  RenderStats stats_;
};

}  // namespace brivo::sdl
