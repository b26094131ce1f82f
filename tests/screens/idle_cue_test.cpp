// The idle hand on every child screen: it comes after 8 s without a touch and not before,
// points at what the screen wants touched, goes at the first touch, and comes back at most
// every 15 s.
#include "components/reading/idle_hand.h"
#include "engine/input.h"
#include "engine/screen.h"
#include "screen_fixture.h"

namespace brivo {
namespace {

class IdleCueTest : public test::ScreenTest {
 protected:
  IdleHand* Hand() {
    SceneObject* o = engine_.scenes.Find("IdleHandCue");
    return o ? o->GetComponent<IdleHand>() : nullptr;
  }
  void Touch(Vec2 design) {
    Input::Get().Push({InputEvent::Type::PointerDown, ::brivo::Screen::Fit().DesignToScreen(design), {}, {}});
    Step();
    Input::Get().Push({InputEvent::Type::PointerUp, ::brivo::Screen::Fit().DesignToScreen(design), {}, {}});
    Step();
  }
  double Now() const { return engine_.clock.NowSeconds(); }
};

TEST_F(IdleCueTest, TheHandComesAfterEightQuietSecondsOnEveryChildScreenAndNotBefore) {
  HomeGameManager::USE_LOCAL_RESOURCES() = true;  // week content from the generated folders
  for (int e = 1; e <= 7; e++) SetGames(e, {true, true, true});
  SetGames(8, {true, false, true});  // emission 8 is recording 7
  HomeGameManager::ActiveWeek() = 7;
  const double frame = 1.0 / 60;
  struct Case {
    const char* scene;
    const char* state;
    double settle;        // seconds at least before the screen waits for a touch
    const char* target;   // what the hand points at first
  } cases[] = {
      {"HomeScreen", "popup", 9.5, "ButtonPlay"},  // after the intro
      {"HomeScreen", "", 0.5, "ButtonPlay"},
      {"ProgramScreen", "", 0.5, "ButtonNextImage"},
      {"WeekSelection", "no_sound", 0.5, "Week1"},
      {"GameSelection", "no_sound", 0.5, "Game2"},  // the game without its star
      {"Path", "intro", 3.0, "MarkerStart"},
      {"Memory", "intro", 0.5, "ButtonStart"},
      {"Shuffle", "intro", 0.5, "Slot1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.scene) + " " + c.state);
    Open(c.scene, c.state);
    RunFor(c.settle);
    IdleHand* hand = Hand();
    ASSERT_NE(hand, nullptr);
    ASSERT_TRUE(hand->Game || std::string(c.scene) == "ProgramScreen");
    // Until the screen offers something to touch (the picture game, after its task).
    for (int i = 0; i < 60 * 20 && hand->Game && hand->Game->IdleCueTargets().empty(); i++) Step();
    EXPECT_EQ(hand->shown(), 0) << "no hand while there is nothing to touch";
    // A touch on nothing in particular starts the quiet time.
    Touch({960, 1075});
    ASSERT_EQ(engine_.scenes.PendingLoad(), "");
    EXPECT_FALSE(hand->showing());
    const int before = hand->shown();
    const double quiet = Now();
    RunFor(8.0 - frame - (Now() - quiet));
    EXPECT_FALSE(hand->showing()) << "not before 8 s";
    EXPECT_EQ(hand->shown(), before);
    RunFor(2 * frame);
    ASSERT_TRUE(hand->showing()) << "at 8 s";
    ASSERT_NE(hand->pointing_at(), nullptr);
    if (*c.target) {
      EXPECT_EQ(hand->pointing_at()->name(), c.target);
    }
    EXPECT_TRUE(hand->hand()->activeInHierarchy());
    // At most every 15 s while nobody touches.
    const double first = Now() - frame;
    RunFor(first + 15.0 - frame - Now());
    EXPECT_EQ(hand->shown(), before + 1);
    RunFor(2 * frame);
    EXPECT_EQ(hand->shown(), before + 2);
    EXPECT_TRUE(hand->showing());
    // The first touch takes it away at once.
    Touch({960, 1075});
    EXPECT_FALSE(hand->showing());
    EXPECT_FALSE(hand->hand()->activeInHierarchy());
  }
}

}  // namespace
}  // namespace brivo
