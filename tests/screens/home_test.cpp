/*
 * Drives the home, program and week screens on the engine's clock and checks the intro's timing,
 * its skipping by touch, the picture carousel and the sound switch. Tests open a screen in a named
 * state, run time forward and then look at which objects are active and which sounds were played.
 * Static settings such as FAST_MODE are set before Open, and some checks lie just before and just
 * after a deadline.
 */
#include <filesystem>

#include "content/record_io.h"
#include "core/intro_memory.h"
#include "engine/input.h"
#include "engine/screen.h"
#include "engine/widgets.h"
#include "screen_fixture.h"
#include "screens/home_screen.h"

namespace brivo {
namespace {

class HomeTest : public test::ScreenTest {
 protected:
  // False both for an object that is switched off, itself or through a parent, and for a path that
  // finds nothing.
  bool Active(const std::string& path) {
    SceneObject* o = engine_.scenes.Find(path);
    return o && o->activeInHierarchy();
  }
  // Counts over the whole list of played sounds, which carries on across screens, so a later start
  // has to be compared with the count before it.
  int Intros() {
    int n = 0;
    for (auto& c : Played()) n += c == "HomeScreen/home_intro";
    return n;
  }
};

TEST_F(HomeTest, IntroHidesTheLogoAtThreeSecondsAndItselfSixLater) {
  Open("HomeScreen", "popup");
  double t0 = engine_.clock.NowSeconds();
  RunFor(2.9);
  EXPECT_TRUE(Active("Canvas/IntroSection/BrivoChannelLogo"));
  EXPECT_EQ(Intros(), 0);
  RunFor(0.2);
  EXPECT_FALSE(Active("Canvas/IntroSection/BrivoChannelLogo"));
  EXPECT_EQ(Intros(), 1);
  // Runs to a point measured from t0, so that rounding to whole frames in the earlier runs does
  // not add up. The logo goes at 3 s and the layer at 9 s, hence the looks at 8.9 and about 9.1.
  RunFor(t0 + 8.9 - engine_.clock.NowSeconds());
  EXPECT_TRUE(Active("Canvas/IntroSection"));
  RunFor(0.2);
  EXPECT_FALSE(Active("Canvas/IntroSection"));
}

TEST_F(HomeTest, WaitingForTheFirstTouchHoldsTheIntroAndItsSoundUntilOneComes) {
  HomeScreen::wait_for_first_touch() = true;
  Open("HomeScreen", "popup");
  // Longer than the whole 9 s intro, so a timer that ran without the touch would show here.
  RunFor(12);
  EXPECT_TRUE(Active("Canvas/IntroSection/BrivoChannelLogo"));
  EXPECT_TRUE(Active("Canvas/IntroSection/TouchHand"));
  EXPECT_FALSE(Active("Canvas/IntroSection/Sun")) << "it comes in with the sound";
  EXPECT_EQ(Intros(), 0) << "no sound before the touch";
  // A touch anywhere, here where the play button lies under the layer: it starts the
  // intro and reaches nothing below.
  Vec2 play = Screen::Fit().DesignToScreen({960, 270});
  Input::Get().Push({InputEvent::Type::PointerDown, play, {}, {}});
  Input::Get().Push({InputEvent::Type::PointerUp, play, {}, {}});
  Step();
  EXPECT_FALSE(Active("Canvas/IntroSection/TouchHand"));
  EXPECT_TRUE(Active("Canvas/IntroSection/Sun"));
  // The intro's time counts from the touch, not from opening: the logo is still there after 2.8 s
  // and gone after 3.1 s.
  double t0 = engine_.clock.NowSeconds();
  RunFor(2.8);
  EXPECT_EQ(engine_.scenes.ActiveScene()->name(), "HomeScreen");
  EXPECT_TRUE(Active("Canvas/IntroSection/BrivoChannelLogo"));
  RunFor(0.3);
  EXPECT_FALSE(Active("Canvas/IntroSection/BrivoChannelLogo"));
  EXPECT_EQ(Intros(), 1);
  RunFor(t0 + 9.2 - engine_.clock.NowSeconds());
  EXPECT_FALSE(Active("Canvas/IntroSection"));
}

// The first start on a device plays the intro in full whatever is touched, and remembers
// it; from then on a touch ends it as the fast setting does: layer gone, music on.
TEST_F(HomeTest, TheIntroIsSkippedByATouchOnlyAfterAFirstFullPlay) {
  // Press and release go into separate frames.
  auto touch = [this] {
    Vec2 p = Screen::Fit().DesignToScreen({960, 540});
    Input::Get().Push({InputEvent::Type::PointerDown, p, {}, {}});
    Step();
    Input::Get().Push({InputEvent::Type::PointerUp, p, {}, {}});
    Step();
  };
  auto music = [this] {
    int n = 0;
    for (auto& c : Played()) n += c == "Sounds/theme_song_instrumental";
    return n;
  };
  ASSERT_FALSE(std::filesystem::exists(IntroMemory::Path()));
  // First start: touches at 1 s and 5 s change nothing.
  Open("HomeScreen", "popup");
  double t0 = engine_.clock.NowSeconds();
  // One touch before the logo goes at 3 s and one after it. The touch itself takes frames, so the
  // time still to run is worked out afresh each round.
  for (double at : {1.0, 5.0}) {
    RunFor(t0 + at - engine_.clock.NowSeconds());
    touch();
    EXPECT_TRUE(Active("Canvas/IntroSection")) << at;
  }
  EXPECT_FALSE(std::filesystem::exists(IntroMemory::Path())) << "not before it played in full";
  RunFor(t0 + 9.2 - engine_.clock.NowSeconds());
  EXPECT_FALSE(Active("Canvas/IntroSection"));
  EXPECT_EQ(Intros(), 1);
  auto text = record::ReadRecordFile(IntroMemory::Path()).text;
  ASSERT_TRUE(text);
  auto kept = record::FromXml<IntroMemoryData>(*text);
  ASSERT_TRUE(kept);
  EXPECT_TRUE(kept->PlayedInFull);
  // The cases below count new starts of the theme, so it is not left playing from here.
  manager_->StopMusic();

  // Later starts: a touch before or after the logo ends it at once; none plays it in full.
  struct Case {
    double at;  // -1: no touch
    int intros;
  } cases[] = {{1.0, 0}, {4.0, 1}, {-1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.at);
    // Taken before opening, so that the differences belong to this start alone. A touch at 1 s
    // comes before the intro sound and adds 0; one at 4 s comes after it and adds 1.
    int intros = Intros(), musics = music();
    Open("HomeScreen", "popup");
    double t1 = engine_.clock.NowSeconds();
    if (c.at >= 0) {
      RunFor(t1 + c.at - engine_.clock.NowSeconds());
      EXPECT_TRUE(Active("Canvas/IntroSection"));
      touch();
      EXPECT_FALSE(Active("Canvas/IntroSection")) << "ended by the touch";
      EXPECT_EQ(music(), musics + 1) << "music on";
    } else {
      RunFor(8.9);
      EXPECT_TRUE(Active("Canvas/IntroSection")) << "untouched, it plays in full";
      RunFor(0.3);
      EXPECT_FALSE(Active("Canvas/IntroSection"));
    }
    EXPECT_EQ(Intros(), intros + c.intros);
    EXPECT_EQ(engine_.scenes.PendingLoad(), "") << "the touch reaches nothing under the layer";
    manager_->StopMusic();
  }
}

TEST_F(HomeTest, FastModeAndNoPopupHideTheIntroAtOnce) {
  HomeGameManager::FAST_MODE() = true;
  Open("HomeScreen", "popup");
  EXPECT_FALSE(Active("Canvas/IntroSection")) << "in the frame of the state";
  EXPECT_EQ(Intros(), 1) << "the intro sound still plays";
  // The setting is static and outlives the screen; switched off here, so that the no_popup state
  // has to hide the layer by itself.
  HomeGameManager::FAST_MODE() = false;
  Open("HomeScreen", "no_popup");
  EXPECT_FALSE(Active("Canvas/IntroSection"));
}

TEST_F(HomeTest, CarouselStaysWithinItsPicturesAndEnablesItsButtons) {
  Open("ProgramScreen", "no_popup");
  Step();  // first frame: picture 1
  auto* p = Screen<ProgramMenuScript>("ProgramMenu");
  // Looks the object up at each call, so it gives the picture shown at that moment.
  auto picture = [&] { return engine_.scenes.Find("ImageArea/Image")->GetComponent<Image>()->sprite->key(); };
  auto enabled = [&](const char* n) { return engine_.scenes.Find(n)->GetComponent<Button>()->interactable; };
  EXPECT_EQ(picture(), "ProgramMenu/Images/1");
  EXPECT_FALSE(enabled("ButtonPreviousImage"));
  p->PreviousImage();
  EXPECT_EQ(p->current_image, 1);
  // Five steps from picture 1 would reach 6; the carousel has to stop at 4.
  for (int i = 0; i < 5; i++) p->NextImage();
  EXPECT_EQ(p->current_image, 4);
  EXPECT_EQ(picture(), "ProgramMenu/Images/4");
  EXPECT_TRUE(enabled("ButtonPreviousImage"));
  EXPECT_FALSE(enabled("ButtonNextImage"));
}

TEST_F(HomeTest, SoundToggleReachesTheManagerAndHoldsAcrossScreens) {
  Open("HomeScreen", "no_popup");
  Step();
  auto* menu = Screen<MainMenuScript>("MainMenu");
  auto button = [&] { return engine_.scenes.Find("ButtonMute")->GetComponent<Image>()->sprite->key(); };
  std::vector<bool> raised;
  // Listens to this screen's menu alone. The second toggle goes to the menu of the next screen, so
  // the list ends with the single false from the first.
  menu->OnChangeSoundSettings.Add([&](bool on) { raised.push_back(on); });
  menu->ToggleSound();
  EXPECT_FALSE(manager_->sound_on);
  EXPECT_TRUE(AudioListener::Paused());
  EXPECT_EQ(button(), "UI/Buttons/button_no_sound");
  Open("WeekSelection", "no_sound");
  Step();
  EXPECT_TRUE(AudioListener::Paused()) << "the next screen keeps the setting";
  EXPECT_EQ(button(), "UI/Buttons/button_no_sound");
  // The menu is fetched again because opening WeekSelection replaced the screen that the earlier
  // pointer belonged to.
  Screen<MainMenuScript>("MainMenu")->ToggleSound();
  EXPECT_TRUE(manager_->sound_on);
  EXPECT_FALSE(AudioListener::Paused());
  EXPECT_EQ(raised, (std::vector<bool>{false}));
}

}  // namespace
}  // namespace brivo
