// Every touch answers: the pressed look in the frame the press is drawn in, the tap sound,
// a press taken back by sliding off, and a refused touch's wobble and softer sound.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/audio.h"
#include "engine/draw.h"
#include "engine/input.h"
#include "engine/object.h"
#include "engine/resources.h"
#include "engine/screen.h"
#include "engine/touch_answer.h"
#include "engine/widgets.h"
#include "support/temp_dir.h"
#include "test_support.h"

namespace brivo {
namespace {
namespace fs = std::filesystem;

// A canvas with a full-size panel and two buttons, Play that can be pressed and Faded that cannot.
// Both add to one click count, and each drawn frame is kept as text to compare.
class TouchAnswerTest : public test::EngineTest {
 protected:
  void SetUp() override {
    fs::create_directories(fs::path(dir_.path()) / "Sounds");
    for (const char* n : {"tap", "not_yet"}) std::ofstream(fs::path(dir_.path()) / "Sounds" / (std::string(n) + ".wav")) << "RIFF";
    Resources::SetRoots({dir_.path()});
    Scene& s = NewScene();
    SceneObject* root = s.AddRoot(std::make_unique<SceneObject>("Canvas"));
    root->size = {1920, 1080};
    root->localPosition = {960, 540, 0};
    root->AddComponent<Image>();  // a panel: it swallows touches and answers none
    play_ = Button(root, "Play", {500, 500}, true);
    faded_ = Button(root, "Faded", {1200, 500}, false);
    play_->onClick.Add([this] { clicks_++; });
    faded_->onClick.Add([this] { clicks_++; });
    // drawn_ holds the last drawn frame, and the frame run next fills it before a test begins.
    FrameLoop::Get().draw = [this] { drawn_ = DescribeDrawList(BuildDrawList(engine_.scenes)); };
    Frames(1);
  }
  // Inside this class the name Button means this method, so the component type needs brivo:: in
  // front. at is the button's centre in design coordinates, not an offset from the root.
  brivo::Button* Button(SceneObject* root, const std::string& name, Vec2 at, bool on) {
    SceneObject* o = root->CreateChild(name);
    o->SetPosition({at.x, at.y, 0});
    o->size = {200, 100};
    o->AddComponent<Image>();
    auto* b = o->AddComponent<brivo::Button>();
    b->interactable = on;
    return b;
  }
  static void Push(InputEvent::Type t, Vec2 design) {
    Input::Get().Push({t, Screen::Fit().DesignToScreen(design), {}, {}});
  }
  // The space after the name keeps a longer name with the same start from matching. Empty when no
  // such line was drawn.
  std::string LineOf(const std::string& name) const {
    size_t at = drawn_.find("rect Canvas/" + name + " ");
    return at == std::string::npos ? "" : drawn_.substr(at, drawn_.find('\n', at) - at);
  }
  // The cast is unchecked and needs the fixture's mixer to be the recording one.
  int Plays(const std::string& key) const {
    int n = 0;
    for (auto& r : static_cast<RecordingMixer&>(Mixer()).records()) n += r.action == "play" && r.clip == key;
    return n;
  }
  testing::TempDir dir_;
  brivo::Button *play_ = nullptr, *faded_ = nullptr;
  std::string drawn_;
  int clicks_ = 0;
};

constexpr const char* kPlain = "rect Canvas/Play at (400, 450) to (600, 550) alpha 1";
// 92 percent of the size about the same centre: 184 x 92 around (500, 500) starts at (408, 454).
constexpr const char* kPressed = "rect Canvas/Play at (408, 454) to (592, 546) alpha 1";

TEST_F(TouchAnswerTest, APressIsDrawnPressedAtOnceWithATapAndSlidingOffTakesItBack) {
  // release_at is also where a held pointer moves before it lets go, and held_look is compared
  // after that move.
  struct Case {
    const char* what;
    bool release_in_same_frame;
    Vec2 release_at;
    const char* held_look;  // the frame after the press, still held (or released)
    int clicks;
  } cases[] = {
      {"held, released on it", false, {500, 500}, kPressed, 1},
      {"held, slid off and released there", false, {900, 900}, kPlain, 0},
      {"a tap shorter than a frame", true, {500, 500}, kPlain, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share one scene and mixer, so counts from the case before must be cleared.
    clicks_ = 0;
    static_cast<RecordingMixer&>(Mixer()).ClearRecords();
    Push(InputEvent::Type::PointerDown, {500, 500});
    // Press and release are then both waiting when the frame begins, and the pressed look must
    // still be drawn once.
    if (c.release_in_same_frame) Push(InputEvent::Type::PointerUp, c.release_at);
    Frames(1);
    EXPECT_EQ(LineOf("Play"), kPressed) << "the first frame drawn after the press";
    EXPECT_EQ(Plays(TouchAnswer::kTapSound), 1) << "the tap sounds in the press's own frame";
    if (!c.release_in_same_frame) {
      Push(InputEvent::Type::PointerMove, c.release_at);
      Frames(1);
      EXPECT_EQ(LineOf("Play"), c.held_look);
      Push(InputEvent::Type::PointerUp, c.release_at);
    }
    Frames(1);
    EXPECT_EQ(LineOf("Play"), kPlain);
    EXPECT_EQ(clicks_, c.clicks);
    // Letting go adds no second tap sound.
    EXPECT_EQ(Plays(TouchAnswer::kTapSound), 1);
    EXPECT_EQ(Plays(TouchAnswer::kNotYetSound), 0);
  }
}

TEST_F(TouchAnswerTest, AFadedButtonWobblesWithANotYetAndNothingElseChanges) {
  Frames(1);
  const std::string plain = LineOf("Faded");
  Push(InputEvent::Type::PointerDown, {1200, 500});
  Push(InputEvent::Type::PointerUp, {1200, 500});
  Frames(3);
  EXPECT_NE(LineOf("Faded"), plain) << "it turns";
  EXPECT_EQ(LineOf("Play"), kPlain);
  EXPECT_EQ(Plays(TouchAnswer::kNotYetSound), 1);
  EXPECT_EQ(Plays(TouchAnswer::kTapSound), 0) << "the soft sound only";
  EXPECT_EQ(clicks_, 0);
  // Counted from now, some frames into the wobble, so the wait ends after it; one more frame draws
  // the button at rest.
  RunUntil(engine_.clock.NowSeconds() + TouchAnswer::kWobbleSeconds);
  Frames(1);
  EXPECT_EQ(LineOf("Faded"), plain) << "and comes to rest";
  // The panel takes no touch: nothing is answered there, nor drawn otherwise.
  const std::string before = drawn_;
  // On the panel but outside Faded, which ends at x 1300.
  Push(InputEvent::Type::PointerDown, {1700, 900});
  Frames(1);
  Push(InputEvent::Type::PointerUp, {1700, 900});
  Frames(1);
  EXPECT_EQ(drawn_, before);
  // The one sound is the refused touch's from above, as the records were not cleared.
  EXPECT_EQ(Plays(TouchAnswer::kNotYetSound) + Plays(TouchAnswer::kTapSound), 1);
}

}  // namespace
}  // namespace brivo
