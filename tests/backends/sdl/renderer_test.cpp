// Offscreen drawing of small scenes built in code, read back as pixels. Checks are few and
// tolerant: positions are sampled away from edges, colours within a margin.
#include "backends/sdl/renderer.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "engine/draw.h"
#include "engine/frame_loop.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "engine/scene_manager.h"
#include "engine/screen.h"
#include "backends/sdl/sdl_backend.h"
#include "engine/widgets.h"
#include "support/engine_fixture.h"

namespace brivo::sdl {
namespace {

struct Rgba {
  int r, g, b, a;
};

void Put(Pixels& p, int x, int y, Rgba c) {
  unsigned char* q = p.rgba.data() + (static_cast<size_t>(y) * p.width + x) * 4;
  q[0] = static_cast<unsigned char>(c.r);
  q[1] = static_cast<unsigned char>(c.g);
  q[2] = static_cast<unsigned char>(c.b);
  q[3] = static_cast<unsigned char>(c.a);
}

Pixels Blank(int w, int h) {
  Pixels p;
  p.width = w;
  p.height = h;
  p.rgba.resize(static_cast<size_t>(w) * h * 4);
  return p;
}

Pixels Solid(int w, int h, Rgba c) {
  Pixels p = Blank(w, h);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) Put(p, x, y, c);
  return p;
}

// 16 x 16 with a colour per quadrant: top-left red, top-right green, bottom-left blue,
// bottom-right white (top row first).
Pixels Quadrants() {
  Pixels p = Blank(16, 16);
  for (int y = 0; y < 16; y++)
    for (int x = 0; x < 16; x++) {
      bool top = y < 8, left = x < 8;
      Put(p, x, y,
          top ? (left ? Rgba{255, 0, 0, 255} : Rgba{0, 255, 0, 255})
              : (left ? Rgba{0, 0, 255, 255} : Rgba{255, 255, 255, 255}));
    }
  return p;
}

Rgba At(const Pixels& p, int x, int y) {
  const unsigned char* q = p.rgba.data() + (static_cast<size_t>(y) * p.width + x) * 4;
  return {q[0], q[1], q[2], q[3]};
}

// Pixel at a design-space point, for an output of the pixels' size.
Rgba AtDesign(const Pixels& p, Vec2 d) {
  Vec2 s = DesignFit::For(p.width, p.height).DesignToScreen(d);
  return At(p, static_cast<int>(s.x), p.height - 1 - static_cast<int>(s.y));
}

::testing::AssertionResult Near(Rgba got, Rgba want, int tol = 24) {
  if (std::abs(got.r - want.r) <= tol && std::abs(got.g - want.g) <= tol && std::abs(got.b - want.b) <= tol)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got (" << got.r << "," << got.g << "," << got.b << ") want ("
                                       << want.r << "," << want.g << "," << want.b << ")";
}

class RendererTest : public test::EngineFixture {
 protected:
  void SetUp() override { scene_ = &engine_.scenes.SetActiveScene(std::make_unique<Scene>("T")); }

  SceneObject* Add(const std::string& name, Vec2 centre, Vec2 size, SceneObject* parent = nullptr) {
    SceneObject* o = parent ? parent->CreateChild(name) : scene_->AddRoot(std::make_unique<SceneObject>(name));
    o->localPosition = {centre.x, centre.y, 0};
    o->size = size;
    return o;
  }
  Image* AddImage(SceneObject* o, Pixels px) {
    auto* img = o->AddComponent<Image>();
    img->sprite = std::make_shared<Sprite>(o->name(), std::move(px));
    return img;
  }
  Pixels Render(int w, int h) {
    auto r = Renderer::Offscreen(w, h);
    EXPECT_TRUE(r);
    r->Draw(BuildDrawList(engine_.scenes));
    return r->ReadPixels();
  }

  Scene* scene_ = nullptr;
};

TEST_F(RendererTest, ImageAtItsPlaceAndBlackBarsOutsideTheDesignArea) {
  // A white backdrop much larger than the design area, a red picture on it.
  Add("Back", {960, 540}, {6000, 6000})->AddComponent<Image>()->color = {1, 1, 1, 1};
  AddImage(Add("Red", {480, 270}, {400, 200}), Solid(4, 4, {255, 0, 0, 255}));
  Pixels p = Render(1024, 768);  // 1024 x 576 design area, 96-pixel bars above and below
  EXPECT_TRUE(Near(AtDesign(p, {480, 270}), {255, 0, 0, 255}));
  EXPECT_TRUE(Near(AtDesign(p, {480 + 180, 270 + 80}), {255, 0, 0, 255}));
  EXPECT_TRUE(Near(AtDesign(p, {480 + 240, 270}), {255, 255, 255, 255}));
  EXPECT_TRUE(Near(AtDesign(p, {1500, 900}), {255, 255, 255, 255}));
  for (int y : {0, 50, 95, 672, 767}) EXPECT_TRUE(Near(At(p, 512, y), {0, 0, 0, 255})) << "row " << y;
  EXPECT_TRUE(Near(At(p, 512, 100), {255, 255, 255, 255}));
}

TEST_F(RendererTest, CanvasGroupAlphaHalvesAndTintMultiplies) {
  SceneObject* group = Add("Group", {960, 540}, {0, 0});
  group->AddComponent<CanvasGroup>()->alpha = 0.5f;
  Add("White", {-400, 0}, {400, 400}, group)->AddComponent<Image>()->color = {1, 1, 1, 1};
  Image* tinted = AddImage(Add("Tinted", {400, 0}, {400, 400}, group), Solid(2, 2, {255, 255, 255, 255}));
  tinted->color = {1, 0, 0, 1};
  Pixels p = Render(480, 270);
  EXPECT_TRUE(Near(AtDesign(p, {560, 540}), {128, 128, 128, 255}, 8));
  EXPECT_TRUE(Near(AtDesign(p, {1360, 540}), {128, 0, 0, 255}, 8));
}

TEST_F(RendererTest, PictureFollowsItsCornersWhenRotatedOrMirrored) {
  struct Case {
    const char* name;
    Vec3 scale;
    float degrees;
  } cases[] = {
      {"upright", {1, 1, 1}, 0},   {"mirrored", {-1, 1, 1}, 0}, {"flipped", {1, -1, 1}, 0},
      {"rotated", {1, 1, 1}, 90},  {"tilted", {1, 1, 1}, 30},   {"mirrored_tilted", {-1, 1, 1}, 210},
      {"mirrored_quarter", {-1, 1, 1}, 90}, {"three_quarters", {1, 1, 1}, 270},
      {"flipped_quarter", {1, -1, 1}, 270}, {"half_turn", {1, 1, 1}, 180},
  };
  // Sprite corners in the order of the draw command's corners: bottom-left blue,
  // bottom-right white, top-right green, top-left red.
  const Rgba corner_colour[4] = {{0, 0, 255, 255}, {255, 255, 255, 255}, {0, 255, 0, 255}, {255, 0, 0, 255}};
  for (const Case& c : cases) {
    SetUp();
    SceneObject* o = Add("Q", {960, 540}, {700, 440});
    o->localScale = c.scale;
    o->SetLocalEulerAngles({0, 0, c.degrees});
    AddImage(o, Quadrants());
    auto list = BuildDrawList(engine_.scenes);
    ASSERT_EQ(list.size(), 1u);
    Pixels p = Render(960, 540);
    Vec2 centre{960, 540};
    for (int i = 0; i < 4; i++) {
      // Halfway between the centre and the corner: the middle of that quadrant.
      Vec2 at = centre + (list[0].corners[i] - centre) * 0.5f;
      EXPECT_TRUE(Near(AtDesign(p, at), corner_colour[i], 40)) << c.name << " corner " << i;
    }
  }
}

TEST_F(RendererTest, PreservedAspectLeavesStripsBesideThePicture) {
  Image* img = AddImage(Add("Wide", {960, 540}, {800, 800}), Solid(4, 2, {0, 255, 0, 255}));
  img->preserveAspect = true;
  Pixels p = Render(960, 540);
  EXPECT_TRUE(Near(AtDesign(p, {960, 540}), {0, 255, 0, 255}));
  EXPECT_TRUE(Near(AtDesign(p, {960, 540 + 150}), {0, 255, 0, 255}));
  EXPECT_TRUE(Near(AtDesign(p, {960, 540 + 300}), {0, 0, 0, 255}));  // outside the 800 x 400 picture
  EXPECT_TRUE(Near(AtDesign(p, {960, 540 - 300}), {0, 0, 0, 255}));
}

TEST_F(RendererTest, ThickPolylineCoversItsPathWithRoundJoins) {
  SceneObject* o = Add("Path", {0, 0}, {0, 0});
  auto* line = o->AddComponent<Polyline>();
  line->thickness = 60;
  line->color = {1, 1, 0, 1};
  line->points = {{200, 200}, {1700, 200}, {1700, 900}, {400, 700}};
  Pixels p = Render(960, 540);
  const Rgba yellow{255, 255, 0, 255}, black{0, 0, 0, 255};
  for (Vec2 on : {Vec2{200, 200}, Vec2{900, 200}, Vec2{900, 225}, Vec2{1700, 200}, Vec2{1700, 550},
                  Vec2{1720, 900}, Vec2{1050, 800}, Vec2{400, 700}})
    EXPECT_TRUE(Near(AtDesign(p, on), yellow)) << on.ToString();
  // The outer corner of the join is round: its tip lies outside the circle of the line's width.
  for (Vec2 off : {Vec2{900, 260}, Vec2{900, 140}, Vec2{1755, 145}, Vec2{1000, 500}, Vec2{150, 200}})
    EXPECT_TRUE(Near(AtDesign(p, off), black)) << off.ToString();
}

// Bounding box of the pixels brighter than a threshold.
struct Box {
  int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
  int count = 0;
};
Box BrightBox(const Pixels& p, int threshold = 128) {
  Box b;
  for (int y = 0; y < p.height; y++)
    for (int x = 0; x < p.width; x++) {
      Rgba c = At(p, x, y);
      if (c.r + c.g + c.b < threshold * 3) continue;
      b.count++;
      b.x0 = std::min(b.x0, x);
      b.y0 = std::min(b.y0, y);
      b.x1 = std::max(b.x1, x);
      b.y1 = std::max(b.y1, y);
    }
  return b;
}

TEST_F(RendererTest, TextIsDrawnInsideItsRectangleByAlignment) {
  // Rectangle 800 x 300 at the centre: pixels 280..680 x 120..420 at 960 x 540.
  // Where the middle of the text's bright pixels may lie, by alignment.
  struct Case {
    TextAlign align;
    TextVAlign valign;
    int cx_lo, cx_hi, cy_lo, cy_hi;
  } cases[] = {{TextAlign::Left, TextVAlign::Top, 280, 420, 120, 220},
               {TextAlign::Center, TextVAlign::Middle, 460, 500, 250, 290},
               {TextAlign::Right, TextVAlign::Bottom, 540, 680, 320, 420},
               {TextAlign::Right, TextVAlign::Top, 540, 680, 120, 220}};
  for (const Case& c : cases) {
    SetUp();
    auto* t = Add("Label", {960, 540}, {800, 300})->AddComponent<Text>();
    t->text = "Olá, ação!";
    t->fontSize = 80;
    t->color = {1, 1, 1, 1};
    t->align = c.align;
    t->valign = c.valign;
    Pixels p = Render(960, 540);
    Box b = BrightBox(p);
    ASSERT_GT(b.count, 200) << "no text drawn (font missing?)";
    std::string label = "align " + std::to_string(static_cast<int>(c.align)) + "/" +
                        std::to_string(static_cast<int>(c.valign));
    EXPECT_GE(b.x0, 278) << label;
    EXPECT_LE(b.x1, 682) << label;
    EXPECT_GE(b.y0, 118) << label;
    EXPECT_LE(b.y1, 422) << label;
    int cx = (b.x0 + b.x1) / 2, cy = (b.y0 + b.y1) / 2;
    EXPECT_GE(cx, c.cx_lo) << label;
    EXPECT_LE(cx, c.cx_hi) << label;
    EXPECT_GE(cy, c.cy_lo) << label;
    EXPECT_LE(cy, c.cy_hi) << label;
  }
}

TEST_F(RendererTest, LongTextWrapsToTheRectangleWidth) {
  auto* t = Add("Para", {960, 540}, {600, 800})->AddComponent<Text>();
  t->text = "Era uma vez um gato que gostava muito de saltar por cima das caixas";
  t->fontSize = 60;
  t->color = {1, 1, 1, 1};
  Pixels p = Render(960, 540);  // rectangle: pixels 330..630 x 70..470
  Box b = BrightBox(p);
  ASSERT_GT(b.count, 200);
  EXPECT_GE(b.x0, 328);
  EXPECT_LE(b.x1, 632);
  EXPECT_GT(b.y1 - b.y0, 100);  // several lines of about 30 pixels
}

TEST_F(RendererTest, OutlineAndCaretDrawWhite) {
  auto* t = Add("Out", {960, 540}, {1600, 400})->AddComponent<Text>();
  t->text = "Oi";
  t->fontSize = 200;
  t->color = {0, 0, 0, 1};  // black glyphs: only the outline shows on black
  t->outline = 8;
  Pixels p = Render(960, 540);
  EXPECT_GT(BrightBox(p).count, 100);

  SetUp();
  SceneObject* o = Add("Field", {960, 540}, {1200, 200});
  auto* in = o->AddComponent<TextInput>();
  in->color = {1, 1, 1, 1};
  in->OnPointerDown({});  // takes the focus
  ASSERT_TRUE(in->focused());
  Box caret = BrightBox(Render(960, 540));
  EXPECT_GT(caret.count, 10);  // an empty focused field still shows its caret
  EXPECT_LE(caret.x1 - caret.x0, 6);
}

TEST_F(RendererTest, UnchangedFrameRasterisesNoTextAndUnusedTextsAreDropped) {
  auto* a = Add("A", {960, 700}, {1000, 200})->AddComponent<Text>();
  a->text = "Semana 7";
  auto* b = Add("B", {960, 300}, {1000, 200})->AddComponent<Text>();
  b->text = "Jogo da memória";
  b->bold = true;
  auto r = Renderer::Offscreen(480, 270);
  r->Draw(BuildDrawList(engine_.scenes));
  uint64_t first = r->stats().texts_rasterised;
  ASSERT_EQ(first, 2u);
  r->Draw(BuildDrawList(engine_.scenes));
  EXPECT_EQ(r->stats().texts_rasterised, first);
  a->color.a = 0.5f;  // opacity is applied when drawing: still nothing new
  r->Draw(BuildDrawList(engine_.scenes));
  EXPECT_EQ(r->stats().texts_rasterised, first);
  a->text = "Semana 8";
  r->Draw(BuildDrawList(engine_.scenes));
  EXPECT_EQ(r->stats().texts_rasterised, first + 1);
  b->color = {1, 0, 0, 1};  // the software renderer bakes the colour into the glyphs
  r->Draw(BuildDrawList(engine_.scenes));
  EXPECT_EQ(r->stats().texts_rasterised, first + 2);
  EXPECT_EQ(r->stats().text_cache_entries, 4u);
  for (int i = 0; i < Renderer::kTextCacheFrames + 2; i++) r->Draw(BuildDrawList(engine_.scenes));
  EXPECT_EQ(r->stats().text_cache_entries, 2u);  // the old text and the old colour went unused
}

TEST_F(RendererTest, NewPixelVersionIsUploadedAgainAndVideoNeedsNoConversion) {
  SceneObject* o = Add("Video", {960, 540}, {800, 450});
  auto target = std::make_shared<RenderTexture>("video", 8, 8);
  target->Upload(Solid(8, 8, {255, 0, 0, 255}));
  o->AddComponent<Image>()->sprite = target;
  auto r = Renderer::Offscreen(480, 270);
  r->Draw(BuildDrawList(engine_.scenes));
  EXPECT_TRUE(Near(AtDesign(r->ReadPixels(), {960, 540}), {255, 0, 0, 255}));
  r->Draw(BuildDrawList(engine_.scenes));
  EXPECT_EQ(r->stats().textures_uploaded, 1u);
  target->Upload(Solid(8, 8, {0, 0, 255, 255}));
  r->Draw(BuildDrawList(engine_.scenes));
  EXPECT_EQ(r->stats().textures_uploaded, 2u);
  EXPECT_TRUE(Near(AtDesign(r->ReadPixels(), {960, 540}), {0, 0, 255, 255}));

  // Video: refilled in place, in the renderer's own B, G, R, A order, known opaque.
  ASSERT_TRUE(target->Refill([](Pixels& p) {
    p = Solid(8, 8, {0, 160, 255, 255});  // bytes B, G, R: orange
    p.order = Pixels::Order::BGRA;
    p.opaque = true;
    return true;
  }));
  EXPECT_FALSE(target->Refill([](Pixels&) { return false; })) << "nothing to show changes nothing";
  for (int i = 0; i < 3; i++) r->Draw(BuildDrawList(engine_.scenes));
  EXPECT_EQ(r->stats().textures_uploaded, 3u);
  EXPECT_TRUE(Near(AtDesign(r->ReadPixels(), {960, 540}), {255, 160, 0, 255}));
  EXPECT_EQ(r->stats().scaled_copies, 0u) << "a changing picture is scaled as drawn, never copied";
}

// A picture that writes itself (a browser's video): a renderer without bound textures (the
// software one) has it copied instead, and it looks as the same pixels handed in memory do.
// A switch between the two kinds of picture on one sprite draws the new kind.
class QuadrantSource : public PictureSource {
 public:
  bool WriteBoundTexture() const override {
    writes++;
    return false;
  }
  bool CopyRgba(int w, int h, unsigned char* rgba) const override {
    copies++;
    if (w != 16 || h != 16) return false;
    Pixels q = Quadrants();
    std::copy(q.rgba.begin(), q.rgba.end(), rgba);
    return true;
  }
  mutable int writes = 0, copies = 0;
};

TEST_F(RendererTest, APictureFromASourceIsCopiedWhereNoTextureCanBeBoundAndLooksTheSame) {
  SceneObject* o = Add("Video", {960, 540}, {800, 450});
  auto target = std::make_shared<RenderTexture>("video", 16, 16);
  o->AddComponent<Image>()->sprite = target;
  auto source = std::make_shared<QuadrantSource>();
  auto from_source = [&] {
    return target->Refill([&](Pixels& p) {
      p.width = p.height = 16;
      p.rgba.clear();
      p.opaque = true;
      p.source = source;
      return true;
    });
  };
  auto in_memory = [&] {
    return target->Refill([](Pixels& p) {
      p = Quadrants();
      p.opaque = true;
      return true;
    });
  };
  auto r = Renderer::Offscreen(480, 270);
  ASSERT_TRUE(in_memory());
  r->Draw(BuildDrawList(engine_.scenes));
  const Pixels plain = r->ReadPixels();
  ASSERT_TRUE(target->Refill([](Pixels& p) {
    p = Solid(16, 16, {0, 0, 0, 255});
    return true;
  }));
  r->Draw(BuildDrawList(engine_.scenes));
  ASSERT_TRUE(from_source());
  r->Draw(BuildDrawList(engine_.scenes));
  EXPECT_EQ(source->writes, 0) << "the software renderer binds no texture";
  EXPECT_EQ(source->copies, 1);
  EXPECT_EQ(r->ReadPixels().rgba, plain.rgba);
  r->Draw(BuildDrawList(engine_.scenes));
  EXPECT_EQ(source->copies, 1) << "the same picture is not taken again";
  ASSERT_TRUE(in_memory());
  r->Draw(BuildDrawList(engine_.scenes));
  EXPECT_EQ(r->ReadPixels().rgba, plain.rgba);
  EXPECT_EQ(source->copies, 1);
}

// A picture that comes as a decoder's planes (a browser's video frame copied as it is): the
// renderer converts it as it draws, in the matrix the source names, and it looks as its
// R, G, B conversion drawn from memory. Colours stand in 2 x 2 blocks, so the half-size
// colour planes lose nothing; odd sizes round those planes up.
class PlanarSource : public PictureSource {
 public:
  PlanarSource(const Pixels& rgb, Layout layout, Matrix matrix) : layout_(layout), matrix_(matrix) {
    Encode(rgb);
  }
  bool WriteBoundTexture() const override { return false; }
  bool CopyRgba(int, int, unsigned char*) const override {
    rgba_asked = true;
    return false;
  }
  Layout layout() const override { return layout_; }
  Matrix matrix() const override { return matrix_; }
  bool CopyPlanes(int w, int h, unsigned char* planes) const override {
    if (w != w_ || h != h_) return false;
    std::copy(planes_.begin(), planes_.end(), planes);
    return true;
  }
  mutable bool rgba_asked = false;

 private:
  // Studio-range Y'CbCr (full range for Jpeg) of each pixel, as an encoder writes it.
  void Encode(const Pixels& rgb) {
    w_ = rgb.width;
    h_ = rgb.height;
    const double kr = matrix_ == Matrix::Bt709 ? 0.2126 : 0.299, kb = matrix_ == Matrix::Bt709 ? 0.0722 : 0.114;
    const bool full = matrix_ == Matrix::Jpeg;
    const int cw = (w_ + 1) / 2, ch = (h_ + 1) / 2;
    planes_.assign(PlanesSize(w_, h_), 0);
    auto byte = [](double v) { return static_cast<unsigned char>(std::clamp(std::lround(v), 0L, 255L)); };
    for (int y = 0; y < h_; y++)
      for (int x = 0; x < w_; x++) {
        const Rgba c = At(rgb, x, y);
        const double r = c.r / 255.0, g = c.g / 255.0, b = c.b / 255.0;
        const double luma = kr * r + (1 - kr - kb) * g + kb * b;
        const double cb = (b - luma) / (2 * (1 - kb)), cr = (r - luma) / (2 * (1 - kr));
        planes_[static_cast<size_t>(y) * w_ + x] = byte(full ? 255 * luma : 16 + 219 * luma);
        const size_t at = static_cast<size_t>(y / 2) * cw + x / 2;
        const unsigned char u = byte(128 + (full ? 255 : 224) * cb), v = byte(128 + (full ? 255 : 224) * cr);
        unsigned char* colour = planes_.data() + static_cast<size_t>(w_) * h_;
        if (layout_ == Layout::Nv12) {
          colour[2 * at] = u;
          colour[2 * at + 1] = v;
        } else {
          colour[at] = u;
          colour[static_cast<size_t>(cw) * ch + at] = v;
        }
      }
  }

  Layout layout_;
  Matrix matrix_;
  int w_ = 0, h_ = 0;
  std::vector<unsigned char> planes_;
};

TEST_F(RendererTest, APictureFromPlanesDrawsAsItsColoursDo) {
  using Layout = PictureSource::Layout;
  using Matrix = PictureSource::Matrix;
  struct Case {
    const char* what;
    Layout layout;
    Matrix matrix;
    int w, h;
  };
  const Case cases[] = {
      {"I420, BT.601", Layout::I420, Matrix::Bt601, 16, 10},
      {"I420, BT.709", Layout::I420, Matrix::Bt709, 16, 10},
      {"I420, full range", Layout::I420, Matrix::Jpeg, 16, 10},
      {"NV12, BT.601", Layout::Nv12, Matrix::Bt601, 16, 10},
      {"NV12, BT.709", Layout::Nv12, Matrix::Bt709, 16, 10},
      {"I420, odd width and height", Layout::I420, Matrix::Bt601, 15, 9},
      {"NV12, odd width and height", Layout::Nv12, Matrix::Bt709, 15, 9},
  };
  const Rgba palette[] = {{200, 30, 40, 255},  {40, 190, 60, 255},   {50, 70, 210, 255}, {230, 220, 60, 255},
                          {120, 120, 120, 255}, {30, 180, 200, 255}, {210, 60, 190, 255}, {240, 240, 240, 255}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Pixels rgb = Blank(c.w, c.h);
    for (int y = 0; y < c.h; y++)
      for (int x = 0; x < c.w; x++) Put(rgb, x, y, palette[(x / 2 + 3 * (y / 2)) % 8]);
    rgb.opaque = true;
    SetUp();
    SceneObject* o = Add("Video", {960, 540}, {1600, 1000});
    auto target = std::make_shared<RenderTexture>("video", c.w, c.h);
    o->AddComponent<Image>()->sprite = target;
    auto source = std::make_shared<PlanarSource>(rgb, c.layout, c.matrix);
    auto r = Renderer::Offscreen(480, 270);
    auto show = [&](bool planes) {
      ASSERT_TRUE(target->Refill([&](Pixels& p) {
        p = planes ? Pixels{} : rgb;
        if (planes) {
          p.width = c.w;
          p.height = c.h;
          p.opaque = true;
          p.source = source;
        }
        return true;
      }));
      r->Draw(BuildDrawList(engine_.scenes));
    };
    show(false);
    const Pixels plain = r->ReadPixels();
    show(true);
    const Pixels planar = r->ReadPixels();
    EXPECT_FALSE(source->rgba_asked) << "planes are drawn as planes";
    int worst = 0;
    for (size_t i = 0; i < plain.rgba.size(); i++) worst = std::max(worst, std::abs(plain.rgba[i] - planar.rgba[i]));
    EXPECT_LE(worst, 3) << "largest difference in a colour level";
    show(false);
    EXPECT_EQ(r->ReadPixels().rgba, plain.rgba) << "back to pixels in memory on the same picture";
  }
}

// A video picture the software renderer scales as it draws asks its player for pictures of
// the drawn size, in pixels, once that size held for two frames; never while it grows or
// shrinks, never when drawn as it is, never beyond the output.
TEST_F(RendererTest, VideoScaledAsDrawnAsksForItsDrawnSizeOnceSteady) {
  struct Case {
    const char* what;
    int picture_w, picture_h;
    std::vector<Vec2> sizes;  // design size in each frame drawn
    int want_w, want_h;
  };
  const Case cases[] = {
      {"one frame only", 8, 8, {{800, 450}}, 0, 0},
      {"steady size", 8, 8, {{800, 450}, {800, 450}}, 400, 225},
      {"growing", 8, 8, {{700, 400}, {800, 450}, {900, 500}}, 0, 0},
      {"drawn as it is", 400, 225, {{800, 450}, {800, 450}, {800, 450}}, 0, 0},
      {"past the output", 8, 8, {{4000, 450}, {4000, 450}}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    SceneObject* o = Add("Video", {960, 540}, c.sizes.front());
    auto target = std::make_shared<RenderTexture>("video", c.picture_w, c.picture_h);
    target->Upload(Solid(c.picture_w, c.picture_h, {255, 0, 0, 255}));
    o->AddComponent<Image>()->sprite = target;
    auto r = Renderer::Offscreen(960, 540);
    for (Vec2 size : c.sizes) {
      o->size = size;
      r->Draw(BuildDrawList(engine_.scenes));
    }
    EXPECT_EQ(target->cpu_scaled_width, c.want_w);
    EXPECT_EQ(target->cpu_scaled_height, c.want_h);
  }
}

// Between new pictures the video is left as drawn over the cached background; it is still
// shown at that size, so the size counts as steady and is asked for.
TEST_F(RendererTest, VideoLeftAsDrawnBetweenPicturesStillAsksForItsDrawnSize) {
  AddImage(Add("Background", {960, 540}, {1920, 1080}), Solid(960, 540, {40, 80, 120, 255}));
  AddImage(Add("Panel", {960, 540}, {1500, 800}), Solid(750, 400, {255, 255, 255, 80}));
  SceneObject* o = Add("Video", {960, 540}, {800, 450});
  auto target = std::make_shared<RenderTexture>("video", 8, 8);
  o->AddComponent<Image>()->sprite = target;
  auto r = Renderer::Offscreen(960, 540);
  for (int f = 0; f < 18; f++) {
    o->SetActive(f >= 5);  // comes once the background is cached
    if (f % 3 == 2) {
      ASSERT_TRUE(target->Refill([f](Pixels& p) {
        p = Solid(8, 8, {f * 10, 0, 0, 255});
        p.opaque = true;
        return true;
      }));
    }
    r->Draw(BuildDrawList(engine_.scenes));
  }
  EXPECT_GE(r->stats().commands_kept, 1u) << "left as drawn between pictures";
  EXPECT_EQ(target->cpu_scaled_width, 400);
  EXPECT_EQ(target->cpu_scaled_height, 225);
}

// A video picture at its drawn size goes into the frame straight from its pixels; the frame
// must be exactly what the same picture drawn through a texture gives, wherever it lies.
TEST_F(RendererTest, VideoAtItsDrawnSizeBlitsAsATexturedPictureWould) {
  struct Case {
    const char* what;
    Vec2 centre, size;
    Color tint;
    bool direct;
  };
  const Case cases[] = {
      {"inside", {700, 560}, {1120, 640}, {1, 1, 1, 1}, true},
      {"over the left and top edges", {100, 1000}, {1120, 640}, {1, 1, 1, 1}, true},
      {"past the right edge", {1900, 300}, {1120, 640}, {1, 1, 1, 1}, true},
      {"tinted", {700, 560}, {1120, 640}, {0.8f, 1, 1, 1}, false},
      {"scaled", {700, 560}, {1000, 600}, {1, 1, 1, 1}, false},
  };
  Pixels picture = Blank(280, 160);
  for (int y = 0; y < 160; y++)
    for (int x = 0; x < 280; x++) Put(picture, x, y, {(x * 7) % 256, (y * 5) % 256, (x + y) % 256, 255});
  picture.opaque = true;
  picture.order = Pixels::Order::BGRA;  // as the decoder hands it over
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto frame = [&](bool as_video, uint64_t* direct) {
      SetUp();
      AddImage(Add("Background", {960, 540}, {1920, 1080}), Solid(480, 270, {30, 60, 90, 255}));
      SceneObject* o = Add("Video", c.centre, c.size);
      Image* img = o->AddComponent<Image>();
      img->color = c.tint;
      if (as_video) {
        auto target = std::make_shared<RenderTexture>("video", 1, 1);
        target->Upload(picture);
        img->sprite = target;
      } else {
        img->sprite = std::make_shared<Sprite>("picture", picture);
      }
      AddImage(Add("Over", c.centre, {300, 300}), Solid(75, 75, {255, 255, 255, 120}));
      auto r = Renderer::Offscreen(480, 270);
      r->Draw(BuildDrawList(engine_.scenes));
      *direct = r->stats().direct_blits;
      return r->ReadPixels();
    };
    uint64_t direct = 0, none = 0;
    const Pixels video = frame(true, &direct);
    const Pixels still = frame(false, &none);
    EXPECT_EQ(direct, c.direct ? 1u : 0u);
    EXPECT_EQ(none, 0u);
    EXPECT_TRUE(video.rgba == still.rgba);
  }
}

// A fill that an opaque video picture covers whole is left out, the frame the same; one the
// picture leaves partly bare, or shows through, is drawn.
TEST_F(RendererTest, FillUnderAnOpaqueVideoIsLeftOutOnlyWhenItCannotShow) {
  struct Case {
    const char* what;
    Vec2 video_size;
    float video_alpha;
    bool opaque_picture;
    uint64_t hidden;
    Rgba at_centre, at_edge;  // the fill's centre and a point 10 px inside its left edge
  };
  const Case cases[] = {
      {"covered", {800, 400}, 1, true, 1, {0, 0, 255, 255}, {0, 0, 255, 255}},
      {"video narrower", {600, 400}, 1, true, 0, {0, 0, 255, 255}, {0, 255, 0, 255}},
      {"video faded", {800, 400}, 0.5f, true, 0, {0, 128, 128, 255}, {0, 128, 128, 255}},
      {"picture not known opaque", {800, 400}, 1, false, 0, {0, 0, 255, 255}, {0, 0, 255, 255}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    SceneObject* frame = Add("Frame", {960, 540}, {800, 400});
    frame->AddComponent<Image>()->color = {0, 1, 0, 1};
    SceneObject* video = Add("Video", {960, 540}, c.video_size);
    auto target = std::make_shared<RenderTexture>("video", 8, 8);
    Pixels p = Solid(8, 8, {0, 0, 255, 255});
    p.opaque = c.opaque_picture;
    target->Upload(std::move(p));
    Image* img = video->AddComponent<Image>();
    img->sprite = target;
    img->color = {1, 1, 1, c.video_alpha};
    auto r = Renderer::Offscreen(1920, 1080);
    r->Draw(BuildDrawList(engine_.scenes));
    EXPECT_EQ(r->stats().hidden_fills, c.hidden);
    Pixels shot = r->ReadPixels();
    EXPECT_TRUE(Near(AtDesign(shot, {960, 540}), c.at_centre));
    EXPECT_TRUE(Near(AtDesign(shot, {570, 540}), c.at_edge));
  }
}

// A picture new to the software renderer (a new screen's) is copied at its drawn size at
// once, and that first frame must look exactly as the direct scaled blit would: headless
// screenshots stay what they were. Later frames reuse a copy with the tint in it.
TEST_F(RendererTest, SoftwareRendererCopiesANewPictureAtOnceAndReusesCopiesOnlyForASteadySize) {
  struct Case {
    Color tint;
    bool opaque;
    uint64_t copies;  // after three frames
  };
  const Case cases[] = {
      {{1, 1, 1, 1}, false, 1},              // plain
      {{0.4f, 0.8f, 1.0f, 0.6f}, false, 2},  // tinted and faded: the tint goes in on the second frame
      {{0.75f, 0.9f, 0.98f, 1}, true, 1},    // opaque and tinted: the tint goes in at once
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tint.ToString());
    Pixels src = Quadrants();
    if (!c.opaque)
      for (int i = 0; i < 16 * 16; i++) src.rgba[i * 4 + 3] = static_cast<unsigned char>(i);  // blended
    SceneObject* o = Add("Pic", {960, 540}, {700, 500});
    AddImage(o, src)->color = c.tint;
    // The direct blit: a renderer that knows the picture at another size scales it as drawn.
    auto reference = Renderer::Offscreen(480, 270);
    o->size = {300, 200};
    reference->Draw(BuildDrawList(engine_.scenes));
    o->size = {700, 500};
    reference->Draw(BuildDrawList(engine_.scenes));
    EXPECT_EQ(reference->stats().scaled_copies, 1u) << "only the first size, when the picture was new";
    Pixels direct = reference->ReadPixels();

    auto r = Renderer::Offscreen(480, 270);
    r->Draw(BuildDrawList(engine_.scenes));
    EXPECT_EQ(r->stats().scaled_copies, 1u) << "copied at first sight";
    EXPECT_TRUE(r->ReadPixels().rgba == direct.rgba) << "the first frame looks exactly like the direct blit";
    r->Draw(BuildDrawList(engine_.scenes));
    r->Draw(BuildDrawList(engine_.scenes));
    EXPECT_EQ(r->stats().scaled_copies, c.copies);
    Pixels reused = r->ReadPixels();
    int differing = 0;
    for (size_t i = 0; i < direct.rgba.size(); i++) differing += std::abs(direct.rgba[i] - reused.rgba[i]) > 3;
    EXPECT_EQ(differing, 0);
    for (int f = 0; f < 5; f++) {  // growing every frame: no copy per frame
      o->size = o->size * 1.05f;
      r->Draw(BuildDrawList(engine_.scenes));
    }
    EXPECT_EQ(r->stats().scaled_copies, c.copies);
    engine_.scenes.Destroy(o);
    engine_.scenes.FlushDestroys();
  }
}

// A picture an earlier screen showed (a week's background on the game list, then tinted
// full screen in the maze) comes back after a frame without it: it is copied at its new
// size at once, and that frame must still look exactly like the direct blit.
TEST_F(RendererTest, APictureShownAgainAfterAFrameWithoutItIsCopiedAtOnceAndLooksTheSame) {
  struct Case {
    Color tint;
    bool opaque;
    uint64_t blends;  // tinted copies the renderer blends itself
    Vec2 centre = {960, 540};
  };
  const Case cases[] = {
      {{1, 1, 1, 1}, false, 0},
      {{0.12f, 0.3f, 0.4f, 0.9f}, false, 1},  // a dark, faded panel: blended with its tint
      {{0.75f, 0.9f, 0.98f, 1}, true, 0},     // a tinted background: the tint goes into the copy
      {{0.12f, 0.3f, 0.4f, 0.9f}, false, 1, {100, 1000}},  // hanging over the top left corner
      {{0.12f, 0.3f, 0.4f, 0.9f}, false, 1, {1850, 80}},   // and the bottom right one
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tint.ToString());
    Pixels src = Quadrants();
    if (!c.opaque)
      for (int i = 0; i < 16 * 16; i++) src.rgba[i * 4 + 3] = static_cast<unsigned char>(255 - i);
    SceneObject* o = Add("Pic", c.centre, {300, 200});
    Image* img = AddImage(o, src);
    // The direct blit: the picture drawn the frame before at another size and tint.
    auto reference = Renderer::Offscreen(480, 270);
    reference->Draw(BuildDrawList(engine_.scenes));
    o->size = {700, 500};
    img->color = c.tint;
    reference->Draw(BuildDrawList(engine_.scenes));
    Pixels direct = reference->ReadPixels();

    auto r = Renderer::Offscreen(480, 270);
    o->size = {300, 200};
    img->color = {1, 1, 1, 1};
    r->Draw(BuildDrawList(engine_.scenes));
    const uint64_t before = r->stats().scaled_copies;
    o->SetActive(false);
    r->Draw(BuildDrawList(engine_.scenes));  // a screen without it
    o->SetActive(true);
    o->size = {700, 500};
    img->color = c.tint;
    r->Draw(BuildDrawList(engine_.scenes));
    EXPECT_EQ(r->stats().scaled_copies, before + 1) << "copied when it came back";
    EXPECT_EQ(r->stats().tinted_blends, c.blends) << "a tinted, blended copy is blended by the renderer";
    EXPECT_TRUE(r->ReadPixels().rgba == direct.rgba) << "and drawn exactly as the direct blit";
    engine_.scenes.Destroy(o);
    engine_.scenes.FlushDestroys();
  }
}

// A faded, tinted picture's second frame takes its tint from the untinted copy the first
// frame made; the copy must come out as one scaled afresh and then tinted.
TEST_F(RendererTest, ATintTakenFromTheUntintedCopyMatchesACopyMadeAfresh) {
  Pixels src = Quadrants();
  for (int i = 0; i < 16 * 16; i++) src.rgba[i * 4 + 3] = static_cast<unsigned char>(255 - i);
  SceneObject* o = Add("Pic", {960, 540}, {700, 500});
  Image* img = AddImage(o, src);
  img->color = {0.12f, 0.3f, 0.4f, 0.9f};
  auto in_place = Renderer::Offscreen(480, 270);
  for (int f = 0; f < 3; f++) in_place->Draw(BuildDrawList(engine_.scenes));
  EXPECT_EQ(in_place->stats().scaled_copies, 2u) << "untinted at first sight, tinted the frame after";

  // Afresh: first seen at another size, so no untinted copy of this one is ever made.
  auto afresh = Renderer::Offscreen(480, 270);
  o->size = {300, 200};
  afresh->Draw(BuildDrawList(engine_.scenes));
  o->size = {700, 500};
  for (int f = 0; f < 3; f++) afresh->Draw(BuildDrawList(engine_.scenes));
  EXPECT_EQ(afresh->stats().scaled_copies, 2u);
  EXPECT_TRUE(in_place->ReadPixels().rgba == afresh->ReadPixels().rgba);
}

// Unchanged leading layers are drawn once into a cache and copied; every frame must look
// exactly as if drawn from scratch by a fresh renderer.
TEST_F(RendererTest, UnchangedLeadingLayersAreCachedAndLookTheSame) {
  // Pictures at their drawn size (the output is a quarter of the design space), so no scaled
  // copy is in play: a copy rounds differently from a direct blit.
  Pixels background = Blank(480, 270);
  for (int y = 0; y < 270; y++)
    for (int x = 0; x < 480; x++) Put(background, x, y, {x % 256, y, (x + y) % 256, 255});
  AddImage(Add("Background", {960, 540}, {1920, 1080}), background);
  Image* panel = AddImage(Add("Panel", {960, 540}, {1500, 700}), Solid(375, 175, {255, 255, 255, 100}));
  Image* moving = AddImage(Add("Moving", {300, 300}, {200, 200}), Solid(50, 50, {0, 255, 0, 255}));
  auto r = Renderer::Offscreen(480, 270);
  auto expect_fresh_look = [&](const char* when) {
    SCOPED_TRACE(when);
    Pixels cached = r->ReadPixels();
    auto fresh = Renderer::Offscreen(480, 270);
    fresh->Draw(BuildDrawList(engine_.scenes));
    EXPECT_EQ(fresh->stats().layer_caches, 0u);
    EXPECT_TRUE(cached.rgba == fresh->ReadPixels().rgba);
  };
  for (int f = 0; f < 6; f++) {
    moving->object().localPosition = {300.0f + 40.0f * static_cast<float>(f), 300, 0};
    r->Draw(BuildDrawList(engine_.scenes));
  }
  EXPECT_EQ(r->stats().layer_caches, 1u) << "built once the two layers stood still";
  expect_fresh_look("moving picture over the cached layers");
  panel->object().localPosition = {1000, 500, 0};  // a cached layer changes
  r->Draw(BuildDrawList(engine_.scenes));
  expect_fresh_look("a cached layer changed");
  for (int f = 0; f < 3; f++) r->Draw(BuildDrawList(engine_.scenes));
  EXPECT_EQ(r->stats().layer_caches, 2u) << "built again once all stood still for a few frames";
  expect_fresh_look("cache built again");

  // A layer above the cached ones that stands still a while (a traced path while its end is
  // judged) is taken in over them; when it moves again the first cache still serves.
  Image* still = AddImage(Add("Still", {1500, 300}, {200, 200}), Solid(50, 50, {0, 0, 255, 255}));
  for (int f = 0; f < 40; f++) r->Draw(BuildDrawList(engine_.scenes));
  EXPECT_EQ(r->stats().layer_caches, 3u) << "the picture standing still taken in";
  expect_fresh_look("the bigger cache");
  still->object().localPosition = {1400, 300, 0};
  r->Draw(BuildDrawList(engine_.scenes));
  EXPECT_EQ(r->stats().layer_caches, 3u) << "the first cache serves: nothing redrawn";
  expect_fresh_look("back to the first cache");
}

// Offscreen, a frame over the same cache puts back only what the frame before drew over
// it: a picture, a line and a text that move, appear and go must leave nothing behind. A
// picture at the end that nothing else touches is left as drawn, until a moving one meets it.
TEST_F(RendererTest, FramesOverTheSameCachePutBackOnlyWhatWasDrawnAndLookTheSame) {
  Pixels background = Blank(480, 270);
  for (int y = 0; y < 270; y++)
    for (int x = 0; x < 480; x++) Put(background, x, y, {x % 256, y, (x * 3 + y) % 256, 255});
  AddImage(Add("Background", {960, 540}, {1920, 1080}), background);
  AddImage(Add("Panel", {960, 540}, {1500, 700}), Solid(375, 175, {255, 255, 255, 100}));
  Image* moving = AddImage(Add("Moving", {300, 300}, {200, 200}), Solid(50, 50, {0, 255, 0, 255}));
  auto* line = Add("Trace", {0, 0}, {0, 0})->AddComponent<Polyline>();
  line->thickness = 40;
  line->color = {1, 0, 0, 1};
  line->points = {{200, 800}, {600, 800}};
  SceneObject* label = Add("Label", {960, 150}, {1200, 160});
  auto* text = label->AddComponent<Text>();
  text->text = "Hello";
  text->fontSize = 80;
  Image* visitor = AddImage(Add("Visitor", {300, 900}, {100, 100}), Solid(25, 25, {255, 0, 255, 200}));
  AddImage(Add("Badge", {1700, 900}, {150, 150}), Solid(30, 30, {255, 255, 0, 160}));
  auto r = Renderer::Offscreen(480, 270);
  for (int f = 0; f < 24; f++) {
    SCOPED_TRACE(f);
    moving->object().localPosition = {300.0f + 70.0f * static_cast<float>(f), 300.0f + 10.0f * static_cast<float>(f % 5), 0};
    moving->object().SetActive(f % 7 != 3);  // gone for a frame, then back
    if (f % 4 == 0) line->points.push_back({600.0f + 40.0f * static_cast<float>(f), 500});
    if (f == 15) line->points.resize(2);  // the path cut short
    text->text = f < 12 ? "Hello" : "Hi";
    label->SetActive(f != 18);
    // Far from the badge, then onto it in one jump, then away again.
    visitor->object().localPosition = {f == 22 ? 1700.0f : 300.0f + 40.0f * static_cast<float>(f % 11), 900, 0};
    r->Draw(BuildDrawList(engine_.scenes));
    auto fresh = Renderer::Offscreen(480, 270);
    fresh->Draw(BuildDrawList(engine_.scenes));
    ASSERT_TRUE(r->ReadPixels().rgba == fresh->ReadPixels().rgba);
  }
  EXPECT_EQ(r->stats().layer_caches, 1u);
  EXPECT_GE(r->stats().partial_restores, 15u) << "frames after the cache was built put back only their boxes";
  EXPECT_GE(r->stats().commands_kept, 10u) << "the badge left as drawn while nothing came near";
}

// The same with a video playing under and beside other pictures and a text: a new video
// picture comes every few frames, the frame over it is redrawn around it, and what nothing
// touches stays as drawn. Every frame looks as a fresh renderer draws it.
TEST_F(RendererTest, FramesWithAPlayingVideoPutBackOnlyAroundItAndLookTheSame) {
  Pixels background = Blank(480, 270);
  for (int y = 0; y < 270; y++)
    for (int x = 0; x < 480; x++) Put(background, x, y, {(x * 5) % 256, y, (x + 2 * y) % 256, 255});
  AddImage(Add("Background", {960, 540}, {1920, 1080}), background);
  Add("Frame", {700, 560}, {1120, 640})->AddComponent<Image>()->color = {0.2f, 0.3f, 0.9f, 1};
  SceneObject* screen = Add("Video", {700, 560}, {1120, 640});
  auto target = std::make_shared<RenderTexture>("video", 280, 160);  // its drawn size
  Image* video = screen->AddComponent<Image>();
  video->sprite = target;
  auto show = [&](int f) {
    ASSERT_TRUE(target->Refill([f](Pixels& p) {
      p = Blank(280, 160);
      for (int y = 0; y < 160; y++)
        for (int x = 0; x < 280; x++) Put(p, x, y, {(x + 9 * f) % 256, (y * 3 + f) % 256, (x ^ y) % 256, 255});
      p.opaque = true;
      return true;
    }));
  };
  show(0);
  Image* veil = AddImage(Add("Veil", {700, 560}, {1120, 640}), Solid(280, 160, {255, 255, 255, 90}));
  Image* button = AddImage(Add("Button", {700, 560}, {280, 280}), Solid(70, 70, {0, 200, 0, 255}));
  Image* option = AddImage(Add("Option", {1600, 700}, {300, 200}), Solid(75, 50, {250, 120, 0, 220}));
  SceneObject* caption = Add("Caption", {700, 300}, {1100, 120});
  auto* text = caption->AddComponent<Text>();
  text->text = "Um pato";
  text->fontSize = 70;
  AddImage(Add("Speaker", {1840, 1000}, {120, 120}), Solid(30, 30, {90, 90, 255, 120}));
  auto r = Renderer::Offscreen(480, 270);
  for (int f = 0; f < 30; f++) {
    SCOPED_TRACE(f);
    if (f % 3 == 0 || f == 20) show(f);  // a clip at 20 pictures a second, and one frame late
    veil->object().SetActive(f < 6 || f == 25);  // over the video: gone once the clip plays
    button->object().SetActive(f < 8);
    // An option slides in over the video's edge, then out again.
    option->object().localPosition = {f >= 12 && f < 18 ? 1300.0f - 20.0f * static_cast<float>(f - 12) : 1600.0f, 700, 0};
    option->object().SetActive(f != 9);
    text->text = f < 15 ? "Um pato" : "Dois patos";
    caption->SetActive(f != 22);
    screen->SetActive(f != 27);  // the clip hidden for a frame
    video->color = {1, 1, 1, f == 24 ? 0.5f : 1.0f};  // and faded for one
    r->Draw(BuildDrawList(engine_.scenes));
    auto fresh = Renderer::Offscreen(480, 270);
    fresh->Draw(BuildDrawList(engine_.scenes));
    ASSERT_TRUE(r->ReadPixels().rgba == fresh->ReadPixels().rgba);
  }
  EXPECT_EQ(r->stats().layer_caches, 1u);
  EXPECT_GE(r->stats().partial_restores, 20u);
  EXPECT_GE(r->stats().commands_kept, 20u) << "the speaker and the option left as drawn beside the clip";
}

// When the cached layers themselves start to change, the frame is drawn from a cleared
// surface: nothing the last frame left may be taken as still there.
TEST_F(RendererTest, LayersThatStartChangingDrawTheWholeFrameAgain) {
  // No background: the layers are small pictures apart from each other.
  Image* first = AddImage(Add("First", {300, 540}, {200, 200}), Solid(50, 50, {30, 60, 90, 255}));
  AddImage(Add("Badge", {1700, 900}, {150, 150}), Solid(30, 30, {255, 255, 0, 160}));
  AddImage(Add("Corner", {1000, 200}, {100, 100}), Solid(25, 25, {0, 255, 255, 255}));
  auto r = Renderer::Offscreen(480, 270);
  for (int f = 0; f < 14; f++) {
    SCOPED_TRACE(f);
    if (f >= 6) first->color = {1, 1.0f - 0.05f * static_cast<float>(f - 5), 1, 1};  // a fade
    r->Draw(BuildDrawList(engine_.scenes));
    auto fresh = Renderer::Offscreen(480, 270);
    fresh->Draw(BuildDrawList(engine_.scenes));
    ASSERT_TRUE(r->ReadPixels().rgba == fresh->ReadPixels().rgba);
  }
  EXPECT_EQ(r->stats().layer_caches, 1u) << "cached while all stood still";
}

// The frames as a renderer draws them that redraws everything every frame: its own copy of
// each picture (so its sprites' state is its own) and a first command that never stays the
// same, so nothing is cached or left as drawn. An invisible fill changes nothing drawn.
class FullRedraw {
 public:
  FullRedraw(int w, int h) : r_(Renderer::Offscreen(w, h)) {}
  Pixels Draw(const std::vector<DrawCommand>& list) {
    std::vector<DrawCommand> own;
    DrawCommand churn;
    churn.kind = DrawCommand::Kind::Rect;
    churn.color = {static_cast<float>(frame_++ % 2), 0, 0, 0};
    own.push_back(churn);
    for (DrawCommand c : list) {
      if (c.sprite) c.sprite = Own(c.sprite);
      own.push_back(std::move(c));
    }
    r_->Draw(own);
    return r_->ReadPixels();
  }

 private:
  std::shared_ptr<Sprite> Own(const std::shared_ptr<Sprite>& s) {
    auto& [version, copy] = copies_[s.get()];
    if (copy && version == s->version()) return copy;
    if (s->streaming()) {
      auto t = copy ? std::static_pointer_cast<RenderTexture>(copy) : std::make_shared<RenderTexture>(s->key(), 1, 1);
      t->Upload(*s->pixels());
      copy = t;
    } else {
      copy = std::make_shared<Sprite>(s->key(), *s->pixels());
    }
    version = s->version();
    return copy;
  }
  std::unique_ptr<Renderer> r_;
  std::map<const Sprite*, std::pair<uint64_t, std::shared_ptr<Sprite>>> copies_;
  int frame_ = 0;
};

// Pictures drawn scaled and tinted beside a playing video: copies are made of them as they
// stand still, and the frames left as drawn must look as the full redraw's do, frame by frame.
TEST_F(RendererTest, FramesLeftAsDrawnLookAsAFullRedrawWithScaledAndTintedPictures) {
  AddImage(Add("Background", {960, 540}, {1920, 1080}), Solid(240, 135, {40, 90, 160, 255}));
  SceneObject* screen = Add("Video", {600, 560}, {960, 540});
  auto target = std::make_shared<RenderTexture>("video", 240, 135);
  screen->AddComponent<Image>()->sprite = target;
  Pixels card = Quadrants();
  for (int i = 0; i < 16 * 16; i++) card.rgba[i * 4 + 3] = static_cast<unsigned char>(128 + i / 2);
  Image* option = AddImage(Add("Option", {1500, 700}, {600, 160}), card);
  Image* veil = AddImage(Add("Veil", {1500, 700}, {600, 160}), card);
  veil->color = {1, 1, 1, 0.69f};
  Image* other = AddImage(Add("Other", {1500, 400}, {500, 140}), card);
  other->color = {0.6f, 0.9f, 1, 1};
  auto r = Renderer::Offscreen(480, 270);
  FullRedraw full(480, 270);
  for (int f = 0; f < 24; f++) {
    SCOPED_TRACE(f);
    if (f % 3 == 0) {
      ASSERT_TRUE(target->Refill([f](Pixels& p) {
        p = Solid(240, 135, {(f * 11) % 256, 128, 255 - f, 255});
        p.opaque = true;
        return true;
      }));
    }
    option->object().SetActive(f >= 5);  // comes while the clip plays
    veil->object().SetActive(f >= 5 && f < 16);
    other->object().SetActive(f >= 9);
    const std::vector<DrawCommand> list = BuildDrawList(engine_.scenes);
    r->Draw(list);
    ASSERT_TRUE(r->ReadPixels().rgba == full.Draw(list).rgba);
  }
  EXPECT_GE(r->stats().commands_kept, 10u);
  EXPECT_GE(r->stats().scaled_copies, 3u);
}

// A finger tracing a maze over cached layers: the path's line grows and shrinks at its end,
// a dot per cell comes and goes, a translucent marker follows the head. Each frame is drawn
// again only where it differs from the last, and must look as the full redraw's does:
// through turns, a rest, back-tracking, a judged colour and a fresh start.
TEST_F(RendererTest, ATracedPathDrawnOnlyWhereItChangedLooksAsAFullRedraw) {
  Pixels background = Blank(480, 270);
  for (int y = 0; y < 270; y++)
    for (int x = 0; x < 480; x++) Put(background, x, y, {(x * 3) % 256, (y * 2) % 256, (x + y) % 256, 255});
  AddImage(Add("Background", {960, 540}, {1920, 1080}), background);
  AddImage(Add("Board", {960, 500}, {1600, 700}), Solid(400, 175, {20, 60, 90, 200}));
  Pixels dot = Quadrants();
  for (int i = 0; i < 16 * 16; i++) dot.rgba[i * 4 + 3] = static_cast<unsigned char>(96 + i / 2);
  Image* head = AddImage(Add("Head", {0, 0}, {128, 128}), dot);
  head->color = {1, 0.6f, 0.2f, 0.63f};
  auto* line = Add("Line", {0, 0}, {0, 0})->AddComponent<Polyline>();
  line->thickness = 38;
  line->color = {1, 0.55f, 0.1f, 1};
  SceneObject* dots = Add("Dots", {0, 0}, {0, 0});
  std::vector<SceneObject*> pool;
  for (int i = 0; i < 16; i++) {
    pool.push_back(Add("Dot", {0, 0}, {30, 30}, dots));
    AddImage(pool.back(), dot);
  }
  AddImage(Add("Badge", {1750, 980}, {120, 120}), Solid(30, 30, {255, 255, 0, 160}));
  // Cells of the path frame by frame: out with turns, a rest, back, out another way, then
  // judged, then started afresh.
  const std::vector<std::vector<int>> moves = {{0}, {0, 1}, {0, 1, 2}, {0, 1, 2, 12}, {0, 1, 2, 12, 22},
                                               {0, 1, 2, 12, 22, 23}, {0, 1, 2, 12, 22, 23}, {0, 1, 2, 12},
                                               {0, 1}, {0, 1, 11}, {0, 1, 11, 21}, {0, 1, 11, 21, 31},
                                               {0, 1, 11, 21, 31, 32}, {0, 1, 11, 21, 31, 32}, {}, {0},
                                               {0, 10}, {0, 10, 11}, {0, 10, 11, 12}, {0, 10, 11, 12, 13}};
  auto centre = [](int cell) { return Vec2{260.0f + 160.0f * static_cast<float>(cell % 10), 800.0f - 160.0f * static_cast<float>(cell / 10)}; };
  auto r = Renderer::Offscreen(480, 270);
  FullRedraw full(480, 270);
  for (size_t f = 0; f < 12 + 2 * moves.size(); f++) {
    SCOPED_TRACE(f);
    const std::vector<int>& path = moves[f < 12 ? 0 : (f - 12) / 2 % moves.size()];  // each held two frames
    line->points.clear();
    for (int cell : path) line->points.push_back(centre(cell));
    for (size_t i = 0; i < pool.size(); i++) {
      pool[i]->SetActive(i < path.size());
      if (i < path.size()) pool[i]->localPosition = {centre(path[i]).x, centre(path[i]).y, 0};
    }
    head->object().SetActive(!path.empty());
    if (!path.empty()) head->object().localPosition = {centre(path.back()).x, centre(path.back()).y, 0};
    line->color = f >= 37 && f < 40 ? Color{0.24f, 0.73f, 0.31f, 1} : Color{1, 0.55f, 0.1f, 1};
    const std::vector<DrawCommand> list = BuildDrawList(engine_.scenes);
    r->Draw(list);
    ASSERT_TRUE(r->ReadPixels().rgba == full.Draw(list).rgba);
  }
  EXPECT_GE(r->stats().clipped_redraws, 30u) << "most frames drawn only where they changed";
}

TEST_F(RendererTest, SpriteOutlivesItsRendererAndMovesToAnother) {
  SceneObject* o = Add("Pic", {960, 540}, {800, 450});
  AddImage(o, Solid(4, 4, {0, 255, 0, 255}));
  {
    auto first = Renderer::Offscreen(160, 90);
    first->Draw(BuildDrawList(engine_.scenes));
  }
  auto second = Renderer::Offscreen(160, 90);
  second->Draw(BuildDrawList(engine_.scenes));
  EXPECT_TRUE(Near(AtDesign(second->ReadPixels(), {960, 540}), {0, 255, 0, 255}));
  EXPECT_EQ(second->stats().textures_uploaded, 1u);
}

// The largest difference of any channel between two frames of the same size.
int MaxDifference(const Pixels& a, const Pixels& b) {
  if (a.width != b.width || a.height != b.height || a.rgba.size() != b.rgba.size()) return 256;
  int worst = 0;
  for (size_t i = 0; i < a.rgba.size(); i++) worst = std::max(worst, std::abs(a.rgba[i] - b.rgba[i]));
  return worst;
}

// A lean renderer's pictures draw as a plain one's: a picture that let go of its decoded
// pixels once uploaded, moved, at its aspect, again from its file for a texture made anew (a
// second renderer, as after a lost context), and shown again after its unused texture was let
// go of, while a picture on show in a frame kept unchanged keeps its texture. Pictures made
// in memory have no file and keep their pixels.
TEST_F(RendererTest, LeanTexturesDrawAsThoseKept) {
  InstallPictureDecoder();
  std::string png;
  {
    SceneObject* src = Add("Src", {960, 540}, {1920, 1080});
    AddImage(src, Quadrants());
    auto r = Renderer::Offscreen(64, 36);
    r->Draw(BuildDrawList(engine_.scenes));
    auto path = std::filesystem::temp_directory_path() / "brivo_forget.png";
    ASSERT_TRUE(r->SavePng(path.string()));
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    png = ss.str();
    std::filesystem::remove(path);
    src->SetActive(false);
  }
  SceneObject* o = Add("Pic", {700, 540}, {900, 900});
  auto* img = o->AddComponent<Image>();
  img->preserveAspect = true;
  auto file = std::make_shared<Sprite>("Pic", std::make_shared<const std::string>(png));
  img->sprite = file;
  Image* made = AddImage(Add("Made", {1500, 300}, {300, 300}), Solid(4, 4, {0, 255, 0, 255}));

  const Pixels kept = Render(320, 180);
  o->localPosition = {1100, 600, 0};
  const Pixels moved_kept = Render(320, 180);
  o->localPosition = {700, 540, 0};
  auto r = Renderer::Offscreen(320, 180);
  r->SetLeanTextures(true);
  r->Draw(BuildDrawList(engine_.scenes));
  EXPECT_FALSE(file->holds_pixels());
  EXPECT_TRUE(made->sprite->holds_pixels());
  EXPECT_LE(MaxDifference(r->ReadPixels(), kept), 8);
  EXPECT_EQ(file->width(), 64);
  EXPECT_EQ(file->height(), 36);
  EXPECT_FALSE(file->holds_pixels()) << "the size is known without decoding again";

  o->localPosition = {1100, 600, 0};
  r->Draw(BuildDrawList(engine_.scenes));
  EXPECT_EQ(r->stats().textures_uploaded, 2u) << "the texture stays";
  const Pixels moved = r->ReadPixels();
  EXPECT_LE(MaxDifference(moved, moved_kept), 8);
  EXPECT_GT(MaxDifference(moved, kept), 100) << "the picture did move";

  // Hidden for frames drawn, then for frames shown again unchanged (as the browser does).
  o->SetActive(false);
  for (uint64_t i = 0; i < Renderer::kUnusedTextureFrames / 2; i++) r->Draw(BuildDrawList(engine_.scenes));
  EXPECT_EQ(r->stats().textures_released, 0u);
  for (uint64_t i = 0; i < Renderer::kUnusedTextureFrames / 2 + Renderer::kTextureSweepFrames; i++) r->KeepFrame();
  EXPECT_EQ(r->stats().textures_released, 1u) << "only the picture not drawn";
  for (uint64_t i = 0; i < 2 * Renderer::kUnusedTextureFrames; i++) r->KeepFrame();
  EXPECT_EQ(r->stats().textures_released, 1u) << "what the frame kept on show shows stays";
  o->SetActive(true);
  r->Draw(BuildDrawList(engine_.scenes));
  EXPECT_EQ(r->stats().textures_uploaded, 3u);
  EXPECT_LE(MaxDifference(r->ReadPixels(), moved_kept), 8);
  EXPECT_FALSE(file->holds_pixels());
  EXPECT_LE(MaxDifference(Render(320, 180), moved_kept), 8) << "a new renderer decodes the file again";
}

TEST_F(RendererTest, ReleasedOrUndecodableSpriteDrawsNothing) {
  Image* img = AddImage(Add("Gone", {960, 540}, {800, 450}), Solid(4, 4, {255, 0, 0, 255}));
  img->sprite->Release();
  auto bad = std::make_shared<Sprite>("bad", std::make_shared<const std::string>("not a picture"));
  Add("Bad", {960, 540}, {800, 450})->AddComponent<Image>()->sprite = bad;
  InstallPictureDecoder();
  LogCapture log;
  Pixels p = Render(160, 90);
  EXPECT_TRUE(Near(AtDesign(p, {960, 540}), {0, 0, 0, 255}));
  EXPECT_TRUE(log.Contains("Picture could not be decoded: bad"));
}

TEST_F(RendererTest, ScreenshotIsAPngOfTheFrame) {
  AddImage(Add("Red", {480, 540}, {960, 1080}), Solid(2, 2, {255, 0, 0, 255}));
  auto r = Renderer::Offscreen(320, 180);
  r->Draw(BuildDrawList(engine_.scenes));
  auto path = std::filesystem::temp_directory_path() / "brivo_sdl_shot.png";
  ASSERT_TRUE(r->SavePng(path.string()));
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  auto px = DecodePicture(ss.str());
  ASSERT_TRUE(px);
  EXPECT_EQ(px->width, 320);
  EXPECT_EQ(px->height, 180);
  EXPECT_TRUE(Near(At(*px, 80, 90), {255, 0, 0, 255}));
  EXPECT_TRUE(Near(At(*px, 240, 90), {0, 0, 0, 255}));
  std::filesystem::remove(path);
  EXPECT_FALSE(r->SavePng("/nonexistent-dir/x.png"));
}

// A new renderer's first frame leaves out what a plain opaque rectangle over the whole
// picture hides: those pictures are not decoded yet, the pixels are those of a frame that
// drew everything, and the next frame draws everything.
TEST_F(RendererTest, FirstFrameLeavesOutWhatAWholeCoverHides) {
  struct Case {
    const char* name;
    Vec2 centre, size;
    float alpha;
    bool left_out;
  } cases[] = {{"opaque, the whole screen", {960, 540}, {1920, 1080}, 1, true},
               {"larger than the screen", {960, 540}, {2600, 1500}, 1, true},
               {"nearly opaque", {960, 540}, {1920, 1080}, 0.97f, false},
               {"short of the right edge", {940, 540}, {1880, 1080}, 1, false}};
  std::atomic<int> decoded = 0;  // pictures decode on the worker pool
  Decoders().picture = [&decoded](const std::string& bytes) {
    decoded++;
    return DecodePicture(bytes);
  };
  auto png = [](Uint8 r, Uint8 g, Uint8 b) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, r, g, b, 255));
    auto path = std::filesystem::temp_directory_path() / "brivo_cover.png";
    IMG_SavePNG(s, path.string().c_str());
    SDL_FreeSurface(s);
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    std::filesystem::remove(path);
    return ss.str();
  };
  const std::string red = png(255, 0, 0), blue = png(0, 0, 255);
  auto picture = [this](const char* name, Vec2 centre, Vec2 size, const std::string& bytes) {
    Add(name, centre, size)->AddComponent<Image>()->sprite =
        std::make_shared<Sprite>(name, std::make_shared<const std::string>(bytes));
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    scene_ = &engine_.scenes.SetActiveScene(std::make_unique<Scene>("T"));
    picture("Under", {960, 540}, {1920, 1080}, red);
    Image* cover = Add("Cover", c.centre, c.size)->AddComponent<Image>();
    cover->color = {0, 1, 0, c.alpha};
    picture("Over", {300, 300}, {200, 200}, blue);
    const auto list = BuildDrawList(engine_.scenes);
    decoded = 0;
    auto r = Renderer::Offscreen(320, 180);
    r->Draw(list);
    EXPECT_EQ(r->LeftOutHidden(), c.left_out);
    EXPECT_EQ(decoded, c.left_out ? 1 : 2) << "the hidden picture waits for the next frame";
    const Pixels first = r->ReadPixels();
    r->Draw(list);
    EXPECT_FALSE(r->LeftOutHidden());
    EXPECT_EQ(decoded, 2);
    auto all = Renderer::Offscreen(320, 180);
    all->Draw({});  // its next frame draws the whole list
    all->Draw(list);
    const Pixels want = all->ReadPixels();
    EXPECT_EQ(MaxDifference(first, want), 0);
    EXPECT_EQ(MaxDifference(r->ReadPixels(), want), 0);
  }
}

TEST(DecodePicture, GarbageIsNull) {
  EXPECT_FALSE(DecodePicture(""));
  EXPECT_FALSE(DecodePicture("\x89PNG broken"));
}

// A PNG written byte by byte: colours with one of them marked transparent (a tRNS chunk),
// which SDL_image's own writer never makes. Stored, not compressed.
std::string RgbPngWithATransparentColour(int w, int h) {
  auto be32 = [](std::string& out, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<char>(v >> s));
  };
  auto chunk = [&](std::string& out, const char* type, const std::string& data) {
    be32(out, static_cast<uint32_t>(data.size()));
    std::string body = type + data;
    out += body;
    be32(out, SDL_crc32(0, body.data(), body.size()));
  };
  std::string raw;  // each row: filter 0, then R, G, B
  for (int y = 0; y < h; y++) {
    raw.push_back(0);
    for (int x = 0; x < w * 3; x++) raw.push_back(static_cast<char>((x * 11 + y * 5) % 7 * 40));
  }
  uint32_t a = 1, b = 0;  // Adler-32 of the raw rows
  for (unsigned char c : raw) {
    a = (a + c) % 65521;
    b = (b + a) % 65521;
  }
  const auto n = static_cast<uint16_t>(raw.size());
  std::string idat = {'\x78', '\x01', '\x01', static_cast<char>(n & 0xFF), static_cast<char>(n >> 8),
                      static_cast<char>(~n & 0xFF), static_cast<char>((~n >> 8) & 0xFF)};
  idat += raw;
  be32(idat, (b << 16) | a);
  std::string ihdr, out = "\x89PNG\r\n\x1a\n";
  be32(ihdr, static_cast<uint32_t>(w));
  be32(ihdr, static_cast<uint32_t>(h));
  ihdr += std::string{8, 2, 0, 0, 0};
  chunk(out, "IHDR", ihdr);
  chunk(out, "tRNS", std::string{0, 40, 0, static_cast<char>(200), 0, 80});  // a colour the rows use
  chunk(out, "IDAT", idat);
  chunk(out, "IEND", "");
  return out;
}

std::string PngOf(Uint32 format) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 37, 23, SDL_BITSPERPIXEL(format), format);
  if (!s) return "";
  if (s->format->palette)
    for (int i = 0; i < 256; i++) s->format->palette->colors[i] = {Uint8(i), Uint8(255 - i), Uint8(i * 7), Uint8(i | 1)};
  auto* bytes = static_cast<unsigned char*>(s->pixels);
  for (int y = 0; y < s->h; y++)
    for (int x = 0; x < s->pitch; x++) bytes[y * s->pitch + x] = static_cast<unsigned char>(x * 11 + y * 5);
  auto path = std::filesystem::temp_directory_path() / "brivo_sdl_kinds.png";
  const bool saved = IMG_SavePNG(s, path.string().c_str()) == 0;
  SDL_FreeSurface(s);
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  std::filesystem::remove(path);
  return saved ? ss.str() : "";
}

// PNG files of each kind SDL_image hands back decode to the pixels SDL's own conversion of
// the loaded picture gives: plain colours, alpha, a palette, a transparent colour.
TEST(DecodePicture, EveryKindOfPngGivesWhatSdlsConversionGives) {
  const std::pair<std::string, std::string> cases[] = {
      {"colours", PngOf(SDL_PIXELFORMAT_RGB24)},
      {"colours and alpha", PngOf(SDL_PIXELFORMAT_RGBA32)},
      {"a palette", PngOf(SDL_PIXELFORMAT_INDEX8)},
      {"a transparent colour", RgbPngWithATransparentColour(37, 23)},
  };
  for (const auto& [what, file] : cases) {
    SCOPED_TRACE(what);
    SDL_Surface* loaded = IMG_Load_RW(SDL_RWFromConstMem(file.data(), static_cast<int>(file.size())), 1);
    ASSERT_TRUE(loaded) << IMG_GetError();
    SDL_Surface* want = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    ASSERT_TRUE(want);
    auto px = DecodePicture(file);
    ASSERT_TRUE(px);
    int wrong = 0, clear = 0;
    for (int y = 0; y < want->h; y++) {
      const unsigned char* row = static_cast<unsigned char*>(want->pixels) + static_cast<size_t>(y) * want->pitch;
      wrong += std::memcmp(px->rgba.data() + static_cast<size_t>(y) * want->w * 4, row,
                           static_cast<size_t>(want->w) * 4) != 0;
      for (int x = 0; x < want->w; x++) clear += row[x * 4 + 3] == 0;
    }
    EXPECT_EQ(wrong, 0) << "rows unlike SDL's conversion";
    if (what == "a transparent colour") {
      EXPECT_GT(clear, 0) << "the marked colour is see-through";
    }
    SDL_FreeSurface(want);
  }
}

// Pictures of each layout a file may hold, odd-sized (rows padded in memory), decode to the
// bytes SDL's own conversion to RGBA gives.
TEST(DecodePicture, EveryLayoutGivesWhatSdlsConversionGives) {
  struct Case {
    const char* name;
    Uint32 format;
    bool jpeg;
  } cases[] = {{"rgba", SDL_PIXELFORMAT_RGBA32, false}, {"rgb", SDL_PIXELFORMAT_RGB24, false},
               {"argb", SDL_PIXELFORMAT_ARGB8888, false}, {"palette", SDL_PIXELFORMAT_INDEX8, false},
               {"jpeg", SDL_PIXELFORMAT_RGB24, true}};
  auto path = std::filesystem::temp_directory_path() / "brivo_sdl_layout.img";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SDL_Surface* src = SDL_CreateRGBSurfaceWithFormat(0, 7, 5, 32, c.format);
    ASSERT_TRUE(src);
    if (src->format->palette) {
      SDL_Color colours[4] = {{250, 10, 20, 255}, {5, 200, 30, 255}, {40, 50, 240, 255}, {90, 91, 92, 255}};
      SDL_SetPaletteColors(src->format->palette, colours, 0, 4);
    }
    auto* px = static_cast<unsigned char*>(src->pixels);
    for (int i = 0; i < src->pitch * src->h; i++) px[i] = static_cast<unsigned char>(src->format->palette ? i % 4 : i * 37 + 11);
    ASSERT_EQ(c.jpeg ? IMG_SaveJPG(src, path.string().c_str(), 90) : IMG_SavePNG(src, path.string().c_str()), 0);
    SDL_FreeSurface(src);
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    SDL_Surface* loaded = IMG_Load(path.string().c_str());
    ASSERT_TRUE(loaded);
    SDL_Surface* want = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    ASSERT_TRUE(want);
    auto got = DecodePicture(ss.str());
    ASSERT_TRUE(got);
    ASSERT_EQ(got->width, 7);
    ASSERT_EQ(got->height, 5);
    for (int y = 0; y < 5; y++)
      EXPECT_EQ(0, std::memcmp(got->rgba.data() + y * 7 * 4, static_cast<const unsigned char*>(want->pixels) + y * want->pitch, 7 * 4))
          << "row " << y;
    SDL_FreeSurface(want);
  }
  std::filesystem::remove(path);
}

// Real PNG files: a picture larger than any screen shows is refused by the decoder itself.
TEST(DecodePicture, RefusesPicturesNoScreenCouldShow) {
  struct Case {
    int w, h;
    bool decodes;
  } cases[] = {{4096, 4, true}, {4097, 4, false}, {4, 4097, false}, {3072, 3100, false}};
  auto path = std::filesystem::temp_directory_path() / "brivo_sdl_size.png";
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
    auto r = Renderer::Offscreen(c.w, c.h);
    ASSERT_TRUE(r->SavePng(path.string()));
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    auto px = DecodePicture(ss.str());
    EXPECT_EQ(px != nullptr, c.decodes);
    if (px) {
      EXPECT_EQ(px->width, c.w);
    }
  }
  std::filesystem::remove(path);
}

}  // namespace
}  // namespace brivo::sdl
