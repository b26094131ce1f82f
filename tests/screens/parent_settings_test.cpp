// The parent's settings file: absent, or with every default, the screens draw and sound as
// they always did; its volumes reach the sounds, and reduced motion stills the wobble.
#include <filesystem>
#include <fstream>

#include "components/parent_gate.h"
#include "core/completed_games_data.h"
#include "core/parent_settings.h"
#include "games/maze/path_game.h"
#include "games/quiz/memory_game.h"
#include "screens/goodnight.h"
#include "engine/audio.h"
#include "engine/draw.h"
#include "engine/input.h"
#include "engine/screen.h"
#include "engine/touch_answer.h"
#include "screen_fixture.h"

namespace brivo {
namespace {

class ParentSettingsTest : public test::ScreenTest {
 protected:
  void Settings(const std::string& body) {
    if (body.empty()) {
      std::filesystem::remove(ParentSettings::Path());
    } else {
      std::ofstream(ParentSettings::Path())
          << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<ParentSettingsData>" << body << "</ParentSettingsData>\n";
    }
    ParentSettings::Forget();
    ParentSettings::Apply();
  }
  // The programme page, a touch on its faded arrow (there is no picture before the first),
  // and what the next frames draw.
  std::string Drawn() {
    Open("ProgramScreen", "no_popup");
    RunFor(1);
    Vec2 left = ::brivo::Screen::Fit().DesignToScreen({130, 520});
    Input::Get().Push({InputEvent::Type::PointerDown, left, {}, {}});
    Step();
    Input::Get().Push({InputEvent::Type::PointerUp, left, {}, {}});
    std::string out;
    for (int i = 0; i < 6; i++) {
      Step();
      out += DescribeDrawList(BuildDrawList(engine_.scenes));
    }
    return out;
  }
  float VolumeOf(const std::string& key) {
    float v = -1;
    for (auto& r : static_cast<RecordingMixer&>(Mixer()).records())
      if (r.action == "play" && r.clip == key) v = r.volume;
    return v;
  }
};

TEST_F(ParentSettingsTest, NoFileOrOneWithTheDefaultsDrawsAsAlwaysAndReducedMotionStillsTheWobble) {
  const std::string today = Drawn();
  Settings("<MusicVolume>1</MusicVolume><VoiceVolume>1</VoiceVolume><ReducedMotion>false</ReducedMotion>");
  EXPECT_TRUE(Drawn() == today) << "a file with the defaults changes nothing";
  Settings("<ReducedMotion>true</ReducedMotion>");
  const std::string still = Drawn();
  EXPECT_TRUE(still != today) << "today the refused arrow wobbles; now it does not";
  Settings("");
  EXPECT_TRUE(Drawn() == today);
  Settings("<ReducedMotion>true</ReducedMotion>");
  EXPECT_TRUE(Drawn() == still);
  // Still, it says "not yet".
  int not_yet = 0;
  for (auto& c : Played()) not_yet += c == TouchAnswer::kNotYetSound;
  EXPECT_EQ(not_yet, 5);
  EXPECT_TRUE(TouchAnswer::Get().reduced_motion);
}

TEST_F(ParentSettingsTest, MusicAndVoiceVolumesApartAndKeptWithinRange) {
  struct Case {
    const char* body;
    float music, voice;  // the gains the sounds get
  } cases[] = {
      {"", 1, 1},
      {"<MusicVolume>0.25</MusicVolume><VoiceVolume>0.5</VoiceVolume>", 0.25f, 0.5f},
      {"<MusicVolume>7</MusicVolume><VoiceVolume>-1</VoiceVolume>", 1, 0},
      {"not a record", 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    Settings(c.body);
    manager_->StopMusic();
    static_cast<RecordingMixer&>(Mixer()).ClearRecords();
    Open("WeekSelection", "sound");  // the theme starts and the week prompt is said
    RunFor(0.5);
    EXPECT_FLOAT_EQ(VolumeOf("Sounds/theme_song_instrumental"), manager_->music_source->volume * c.music);
    EXPECT_FLOAT_EQ(VolumeOf("WeekSelection/select_week"), c.voice);
  }
}

// Play time up in the middle of a maze: the maze finishes and its star is kept, then the
// goodnight screen comes instead of the games, for every screen asked for, until a grown-up
// lifts it through the gate.
TEST_F(ParentSettingsTest, ThePlayTimeLimitLetsTheGameEndKeepsItsStarAndSaysGoodnight) {
  HomeGameManager::USE_LOCAL_RESOURCES() = true;
  Settings("<PlayMinutes>1</PlayMinutes>");
  manager_->Active_game_OnGameSelected(7, 2);  // recording 7 is emission 8
  EXPECT_EQ(engine_.scenes.PendingLoad(), "Path") << "within the limit";
  Step();
  RunFor(61);
  ASSERT_TRUE(manager_->PlayTimeUp());
  EXPECT_EQ(engine_.scenes.ActiveScene()->name(), "Path") << "the game under way is not cut off";
  manager_->Active_game_OnGameTerminated(true);
  EXPECT_TRUE(IsGameCompleted(manager_->CompletedGames, 8, 2));
  auto saved = CompletedGamesData::loadXml(manager_->ProgressPath());
  EXPECT_TRUE(IsGameCompleted(saved, 8, 2)) << "the star is saved";
  EXPECT_EQ(engine_.scenes.PendingLoad(), HomeGameManager::GOODNIGHT_SCENE);
  Step();
  RunFor(0.5);
  int said = 0;
  for (auto& c : Played()) said += c == "Common/goodnight_voice";
  EXPECT_EQ(said, 1);
  // Whatever is asked for next, a game or a menu, it is still goodnight.
  manager_->Active_game_OnGameSelected(7, 1);
  EXPECT_EQ(engine_.scenes.PendingLoad(), HomeGameManager::GOODNIGHT_SCENE);
  Step();
  manager_->Active_game_OnLoadWeekSelection(false);
  EXPECT_EQ(engine_.scenes.PendingLoad(), HomeGameManager::GOODNIGHT_SCENE);
  Step();
  // The gate's task is tested with the gate; passed, it lifts the limit and goes home.
  auto* screen = engine_.scenes.Find("GoodnightScript")->GetComponent<GoodnightScript>();
  screen->OpenGate();
  ParentGate* gate = ParentGate::Current(engine_);
  ASSERT_NE(gate, nullptr);
  gate->on_pass();
  EXPECT_FALSE(manager_->PlayTimeUp());
  EXPECT_EQ(engine_.scenes.PendingLoad(), "HomeScreen");
}

TEST_F(ParentSettingsTest, WithoutALimitGamesFollowEachOtherAsAlways) {
  HomeGameManager::USE_LOCAL_RESOURCES() = true;
  Settings("");
  RunFor(61);  // past what the limit above allows: without the setting there is none
  manager_->Active_game_OnGameSelected(7, 2);
  EXPECT_EQ(engine_.scenes.PendingLoad(), "Path");
  Step();
  manager_->Active_game_OnGameTerminated(true);
  EXPECT_EQ(engine_.scenes.PendingLoad(), "GameSelection");
}

TEST_F(ParentSettingsTest, HighContrastDrawsTheAnswersAndThePathStarker) {
  HomeGameManager::USE_LOCAL_RESOURCES() = true;
  HomeGameManager::ActiveWeek() = 7;
  struct Seen {
    Color word, path;
  };
  auto look = [this] {
    Seen s;
    Open("Memory", "intro");
    RunFor(0.2);
    s.word = Screen<MemoryGame>("MemoryGameScript")->OptionText[0]->color;
    Open("Path", "intro");
    RunFor(0.2);
    auto* maze = Screen<PathGame>("PathGameScript");
    s.path = maze->PathColor ? maze->PathColor->color : maze->PathColorNormal;
    return s;
  };
  Settings("");
  const Seen today = look();
  Settings("<HighContrast>true</HighContrast>");
  const Seen stark = look();
  EXPECT_EQ(stark.word, (Color{0, 0, 0, 1}));
  EXPECT_FALSE(today.word == stark.word) << "today's words are not black";
  EXPECT_FALSE(today.path == stark.path);
  EXPECT_LT(stark.path.r + stark.path.g + stark.path.b, 1.0f) << "a dark path on the light corridors";
}

}  // namespace
}  // namespace brivo
