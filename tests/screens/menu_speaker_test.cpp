// The home screen, the programme page and the weeks speak what to do: when they are ready,
// again from their speaker, and again after 20 s without a touch; a speaker shows it is
// muted while all sound is off.
#include "components/reading/instruction_speaker.h"
#include "engine/audio.h"
#include "engine/widgets.h"
#include "screen_fixture.h"

namespace brivo {
namespace {

class MenuSpeakerTest : public test::ScreenTest {
 protected:
  int Count(const std::string& key) {
    int n = 0;
    for (auto& c : Played()) n += c == key;
    return n;
  }
};

TEST_F(MenuSpeakerTest, TheMenusSayWhatToDoAgainFromTheirSpeakerAndAfterTwentyQuietSeconds) {
  struct Case {
    const char* scene;
    const char* state;
    const char* prompt;
    int on_open;  // prompts said as the screen is ready
  } cases[] = {
      {"HomeScreen", "no_popup", "HomeScreen/home_prompt", 1},
      {"ProgramScreen", "no_popup", "ProgramMenu/program_prompt", 0},
      {"WeekSelection", "sound", "WeekSelection/select_week", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scene);
    int before = Count(c.prompt);
    Open(c.scene, c.state);
    RunFor(1.5);
    EXPECT_EQ(Count(c.prompt), before + c.on_open);
    SceneObject* button = engine_.scenes.Find("Canvas/ButtonSpeaker");
    ASSERT_NE(button, nullptr);
    auto* b = button->GetComponent<Button>();
    ASSERT_TRUE(b->IsInteractable());
    b->Click();
    EXPECT_EQ(Count(c.prompt), before + c.on_open + 1) << "the speaker";
    RunFor(19.9);
    EXPECT_EQ(Count(c.prompt), before + c.on_open + 1);
    RunFor(0.2);
    EXPECT_EQ(Count(c.prompt), before + c.on_open + 2) << "20 s without a touch";

    auto* img = button->GetComponent<Image>();
    EXPECT_EQ(img->sprite->key(), "UI/Buttons/speak");
    AudioListener::SetPause(true);
    Step();
    EXPECT_EQ(img->sprite->key(), "UI/Buttons/speak_muted") << "sound off shows";
    AudioListener::SetPause(false);
    Step();
    EXPECT_EQ(img->sprite->key(), "UI/Buttons/speak");
  }
}

}  // namespace
}  // namespace brivo
