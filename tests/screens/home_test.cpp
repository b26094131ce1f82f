/*
 * Runs the home, programme and week-selection screens on the engine clock and checks the intro's
 * timing, the picture carousel's limits and the sound switch. Each test opens a scene in a given
 * state, advances frames with Step or RunFor, then reads the scene tree, the played clips or the
 * manager. The fast mode, the wait for a first touch and the audio pause are statics that outlive
 * a screen, so TearDown resets them before the base class runs its own.
 */
#include "platform/input.h"
#include "platform/screen.h"
#include "platform/widgets.h"
#include "screen_fixture.h"
#include "screens/home_screen.h"

namespace brivo {
namespace {

class HomeTest : public test::ScreenTest {
 protected:
  void TearDown() override {
    HomeGameManager::FAST_MODE = false;
    HomeScreen::wait_for_first_touch = false;
    AudioListener::SetPause(false);
    ScreenTest::TearDown();
  }
  // A path that is not found counts as inactive, so a misspelt path would satisfy EXPECT_FALSE on
  // its own.
  bool Active(const std::string& path) {
    SceneObject* o = SceneManager::Get().Find(path);
    return o && o->activeInHierarchy();
  }
  int Intros() {
    int n = 0;
    for (auto& c : Played()) n += c == "HomeScreen/home_intro";
    return n;
  }
};

// Looks just before and just after each change: the logo is there at 2.9 s and gone at 3.1 s, the
// section is there at 8.9 s and gone at 9.1 s.
TEST_F(HomeTest, IntroHidesTheLogoAtThreeSecondsAndItselfSixLater) {
  Open("HomeScreen", "popup");
  double t0 = EngineClock().NowSeconds();
  RunFor(2.9);
  EXPECT_TRUE(Active("Canvas/IntroSection/BrivoChannelLogo"));
  EXPECT_EQ(Intros(), 0);
  RunFor(0.2);
  EXPECT_FALSE(Active("Canvas/IntroSection/BrivoChannelLogo"));
  EXPECT_EQ(Intros(), 1);
  // Runs up to a point measured from t0, so that frames overrunning in the earlier RunFor calls do
  // not add up.
  RunFor(t0 + 8.9 - EngineClock().NowSeconds());
  EXPECT_TRUE(Active("Canvas/IntroSection"));
  RunFor(0.2);
  EXPECT_FALSE(Active("Canvas/IntroSection"));
}

TEST_F(HomeTest, WaitingForTheFirstTouchHoldsTheIntroAndItsSoundUntilOneComes) {
  HomeScreen::wait_for_first_touch = true;
  Open("HomeScreen", "popup");
  // Longer than the whole nine-second intro, so anything driven by the clock alone would have
  // shown by now.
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
  // The timeline is measured from the touch, not from the opening of the scene twelve seconds
  // earlier.
  double t0 = EngineClock().NowSeconds();
  RunFor(2.8);
  // Still on the home screen, so the tap did not reach the play button.
  EXPECT_EQ(SceneManager::Get().ActiveScene()->name(), "HomeScreen");
  EXPECT_TRUE(Active("Canvas/IntroSection/BrivoChannelLogo"));
  RunFor(0.3);
  EXPECT_FALSE(Active("Canvas/IntroSection/BrivoChannelLogo"));
  EXPECT_EQ(Intros(), 1);
  RunFor(t0 + 9.2 - EngineClock().NowSeconds());
  EXPECT_FALSE(Active("Canvas/IntroSection"));
}

TEST_F(HomeTest, FastModeAndNoPopupHideTheIntroAtOnce) {
  HomeGameManager::FAST_MODE = true;
  Open("HomeScreen", "popup");
  EXPECT_FALSE(Active("Canvas/IntroSection")) << "in the frame of the state";
  EXPECT_EQ(Intros(), 1) << "the intro sound still plays";
  // Cleared so that the no_popup state has to hide the intro by itself.
  HomeGameManager::FAST_MODE = false;
  Open("HomeScreen", "no_popup");
  EXPECT_FALSE(Active("Canvas/IntroSection"));
}

TEST_F(HomeTest, CarouselStaysWithinItsPicturesAndEnablesItsButtons) {
  Open("ProgramScreen", "no_popup");
  Step();  // first frame: picture 1
  auto* p = Screen<ProgramMenuScript>("ProgramMenu");
  auto picture = [&] { return SceneManager::Get().Find("ImageArea/Image")->GetComponent<Image>()->sprite->key(); };
  auto enabled = [&](const char* n) { return SceneManager::Get().Find(n)->GetComponent<Button>()->interactable; };
  EXPECT_EQ(picture(), "ProgramMenu/Images/1");
  EXPECT_FALSE(enabled("ButtonPreviousImage"));
  p->PreviousImage();
  EXPECT_EQ(p->current_image, 1);
  // Five steps from picture 1 would reach 6; the index must stop at 4.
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
  auto button = [&] { return SceneManager::Get().Find("ButtonMute")->GetComponent<Image>()->sprite->key(); };
  std::vector<bool> raised;
  menu->OnChangeSoundSettings.Add([&](bool on) { raised.push_back(on); });
  menu->ToggleSound();
  EXPECT_FALSE(manager_->sound_on);
  EXPECT_TRUE(AudioListener::Paused());
  EXPECT_EQ(button(), "UI/Buttons/button_no_sound");
  Open("WeekSelection", "no_sound");
  Step();
  EXPECT_TRUE(AudioListener::Paused()) << "the next screen keeps the setting";
  EXPECT_EQ(button(), "UI/Buttons/button_no_sound");
  Screen<MainMenuScript>("MainMenu")->ToggleSound();
  EXPECT_TRUE(manager_->sound_on);
  EXPECT_FALSE(AudioListener::Paused());
  // The handler was added to the first screen's menu, so the second toggle, made on the
  // week-selection menu, adds nothing.
  EXPECT_EQ(raised, (std::vector<bool>{false}));
}

}  // namespace
}  // namespace brivo
