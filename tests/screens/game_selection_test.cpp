/*
 * Opens the game selection screen for a chosen week and state and checks what it shows, which
 * sound it plays and what a touch starts. OpenGames sets the static week settings before opening,
 * as the screen is to come up with them; star results are stored earlier still, through SetGames.
 */
#include "engine/widgets.h"
#include "screen_fixture.h"
#include "screens/game_selection.h"

namespace brivo {
namespace {

class GameSelectionTest : public test::ScreenTest {
 protected:
  // Opening again replaces the screen, so callers take the newly returned pointer.
  GameSelectionScript* OpenGames(int week, const std::string& state) {
    HomeGameManager::USE_LOCAL_RESOURCES() = true;  // week records from the generated folders
    HomeGameManager::ActiveWeek() = week;
    Open("GameSelection", state);
    return Screen<GameSelectionScript>("GameSelectionScript");
  }
};

TEST_F(GameSelectionTest, ShowsTheWeekStarsTitleAndHost) {
  SetGames(8, {true, true, false});  // recording 7 is emission 8
  auto* g = OpenGames(7, "no_sound");
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->GameStars[0]->sprite->key(), "Common/StarYellow");
  EXPECT_EQ(g->GameStars[1]->sprite->key(), "Common/StarYellow");
  EXPECT_EQ(g->GameStars[2]->sprite->key(), "Common/StarBlue");
  ASSERT_TRUE(g->setup);
  EXPECT_EQ(g->EpisodeTitle->text, g->setup->Title);
  ASSERT_TRUE(g->HostImage->sprite);
  EXPECT_EQ(g->HostImage->sprite->key(), "GameSelection/" + g->setup->Actor);
  ASSERT_TRUE(g->MazeBackgroundImage->sprite);
  EXPECT_EQ(g->EpisodeText->text, "") << "no_sound keeps the scene's text";
  // The empty test comes first because back() on an empty list is undefined.
  EXPECT_TRUE(Played().empty() || Played().back() != "GameSelection/select_game");
}

TEST_F(GameSelectionTest, StatesPlayThePromptOrTheCongratulation) {
  OpenGames(7, "intro");
  EXPECT_EQ(Played().back(), "GameSelection/select_game");
  auto* g = OpenGames(7, "congratulations");
  EXPECT_EQ(Played().back(), "GameSelection/congratulations");
  EXPECT_EQ(g->EpisodeText->text, "PARABÉNS! COMPLETASTE OS 3 JOGOS.");
}

TEST_F(GameSelectionTest, TouchStartsTheGameAndAWeekOutsideTheTablesIsSafe) {
  auto* g = OpenGames(7, "no_sound");
  // The second argument is the game's number: 2 makes Path the pending scene and ActiveGameNumber
  // 2.
  g->OnObjectTouched(nullptr, 2, 0);
  EXPECT_EQ(engine_.scenes.PendingLoad(), "Path");
  EXPECT_EQ(manager_->ActiveGameNumber, 2);
  Step();
  LogCapture log;
  // Week 60 has no emission: the stars fall back to blue and the log names emission 0.
  g = OpenGames(60, "no_sound");
  EXPECT_EQ(g->GameStars[0]->sprite->key(), "Common/StarBlue");
  EXPECT_TRUE(log.Contains("emission_week:0"));
}

}  // namespace
}  // namespace brivo
