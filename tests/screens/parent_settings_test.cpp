// The parent's settings file: absent, or with every default, the screens draw and sound as
// they always did; its volumes reach the sounds, and reduced motion stills the wobble.
#include <filesystem>
#include <fstream>

#include "core/parent_settings.h"
#include "platform/audio.h"
#include "platform/draw.h"
#include "platform/input.h"
#include "platform/screen.h"
#include "platform/touch_answer.h"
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
      out += DescribeDrawList(BuildDrawList());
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

}  // namespace
}  // namespace brivo
