// A screen whose scene lacks its own audio source is silent, and otherwise whole.
#include <functional>

#include "games/pictures/shuffle_game.h"
#include "games/quiz/memory_game.h"
#include "engine/widgets.h"
#include "screen_fixture.h"
#include "screens/game_selection.h"
#include "screens/week_selection.h"

namespace brivo {
namespace {

class SilentScreenTest : public test::ScreenTest {
 protected:
  // Searches depth first, parents before children, in a scene that is not active yet. The list
  // still owns the result, which is null when no name matches.
  static SceneObject* FindIn(const std::vector<std::unique_ptr<SceneObject>>& list, const std::string& name) {
    for (auto& o : list) {
      if (o->name() == name) return o.get();
      if (SceneObject* f = FindIn(o->children(), name)) return f;
    }
    return nullptr;
  }
  // Loads a scene file as the manager would, with the screen's AudioSource taken out first.
  void OpenSilent(const std::string& scene, const std::string& holder, const std::string& state) {
    auto built = engine_.scenes.BuildScene(scene);
    SceneObject* o = FindIn(built->roots(), holder);
    ASSERT_NE(o, nullptr);
    // Without this check, a scene file that had no source to begin with would make the removal
    // meaningless.
    ASSERT_NE(o->GetComponent<AudioSource>(), nullptr);
    // Taken out before SetActiveScene, so the active scene is without the source from its first
    // frame.
    o->RemoveComponent(o->GetComponent<AudioSource>());
    manager_->scene_options = state;
    engine_.scenes.SetActiveScene(std::move(built));
  }
  // A missing image or sprite gives "-", so a comparison fails with a readable text instead of
  // dereferencing null.
  static std::string Key(const Ref<Image>& img) { return img && img->sprite ? img->sprite->key() : "-"; }
};

TEST_F(SilentScreenTest, MissingAudioSourceOnlyLosesTheSound) {
  HomeGameManager::USE_LOCAL_RESOURCES() = true;  // week content from the generated folders
  for (int e = 1; e <= 7; e++) SetGames(e, {true, true, true});
  SetGames(8, {true, false, true});  // emission 8 is recording 7
  // Week 8 is the first unfinished one, with its second game still open. The week page therefore
  // starts at base 6, since (8 - 1) / 6 * 6 = 6 in whole numbers. The active week is a recording
  // number, so 7 makes the game page show the stars of emission 8.
  HomeGameManager::ActiveWeek() = 7;
  struct Case {
    const char* scene;
    const char* holder;
    const char* state;
    std::function<void()> check;
  } cases[] = {
      {"WeekSelection", "WeekSelectionScript", "sound",
       [this] {
         auto* w = Screen<WeekSelectionScript>("WeekSelectionScript");
         EXPECT_EQ(w->_base_week, 6) << "the page of the first unfinished week";
         // Index 1 on base 6 is week 6 + 1 + 1 = 8.
         SceneObject* tile = w->Weeks[1].get();  // emission 8
         EXPECT_EQ(tile->Find("Frame/WeekNumber")->GetComponent<Text>()->text, "8");
         EXPECT_EQ(tile->Find("Frame/StarImage2")->GetComponent<Image>()->sprite->key(), "Common/StarBlue");
         EXPECT_EQ(tile->Find("Frame/StarImage3")->GetComponent<Image>()->sprite->key(), "Common/StarYellow");
         EXPECT_EQ(tile->Find("Mask/WeekImage")->GetComponent<Image>()->sprite->key(), "WeekSelection/Images/07");
       }},
      {"GameSelection", "GameSelectionScript", "intro",
       [this] {
         auto* g = Screen<GameSelectionScript>("GameSelectionScript");
         EXPECT_EQ(Key(g->GameStars[0]), "Common/StarYellow");
         EXPECT_EQ(Key(g->GameStars[1]), "Common/StarBlue");
         ASSERT_TRUE(g->setup);
         EXPECT_EQ(g->EpisodeTitle->text, g->setup->Title);
         EXPECT_EQ(Key(g->HostImage), "GameSelection/" + g->setup->Actor);
       }},
      {"Memory", "MemoryGameScript", "intro",
       [this] {
         auto* g = Screen<MemoryGame>("MemoryGameScript");
         ASSERT_TRUE(g->setup);
         EXPECT_NE(g->QuestionText->text, "");
         EXPECT_TRUE(g->VideoPlayerQuestion->HasClip());
       }},
      {"Shuffle", "ShuffleGameScript", "intro",
       [this] {
         auto* g = Screen<ShuffleGame>("ShuffleGameScript");
         EXPECT_TRUE(g->setup);
       }},
  };
  // The cases share one manager and its progress, while each opens its own scene and captures its
  // own log.
  for (auto& c : cases) {
    SCOPED_TRACE(c.scene);
    LogCapture log;
    OpenSilent(c.scene, c.holder, c.state);
    EXPECT_FALSE(log.Contains("has no AudioSource"));
    c.check();
    // Half a second of frames also runs the screen's updates without the source, not just its
    // opening.
    RunFor(0.5);
  }
}

}  // namespace
}  // namespace brivo
