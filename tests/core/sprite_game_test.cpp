/*
 * Checks how SpriteGame shows and hides pop-ups, starts and stops a game, and passes on requests
 * for games, modes and sound. The fixture builds a small scene by hand on top of ManagerTest, and
 * SpriteGame finds the pop-ups and the fade image in it by object name. Effects are read from the
 * scene itself: alpha, input flags, sibling order and playing sounds. Missing objects are part of
 * the tests, and are expected to leave log lines and no change.
 */
#include "core/sprite_game.h"
#include "core_fixture.h"
#include "engine/animation.h"
#include "engine/audio.h"
#include "engine/widgets.h"

namespace brivo {
namespace {

class SpriteGameTest : public test::ManagerTest {
 protected:
  void SetUp() override {
    ManagerTest::SetUp();
    Scene& s = engine_.scenes.SetActiveScene(std::make_unique<Scene>("T"));
    game_ = s.AddRoot(std::make_unique<SceneObject>("Screen"))->AddComponent<SpriteGame>();
    auto* popup = s.AddRoot(std::make_unique<SceneObject>("HelpCanvas"));
    group_ = popup->AddComponent<CanvasGroup>();
    group_->alpha = 0;
    popup->CreateChild("Text")->AddComponent<Text>();
    popup->CreateChild("ButtonExitHelp")->CreateChild("Text")->AddComponent<Text>();
    audio_ = popup->CreateChild("AudioSource")->AddComponent<AudioSource>();
    // Gives HelpCanvas neighbours on both sides. It starts at root index 1, so a move to the front
    // or to the back can be seen.
    s.AddRoot(std::make_unique<SceneObject>("Other"));
    s.AddRoot(std::make_unique<SceneObject>("NoGroup"));
  }
  SpriteGame* game_ = nullptr;
  CanvasGroup* group_ = nullptr;
  AudioSource* audio_ = nullptr;
};

TEST_F(SpriteGameTest, PopUpsShowOnTopAndHideBehindWithTheirSound) {
  SceneObject* help = engine_.scenes.Find("HelpCanvas");
  auto clip = std::make_shared<AudioClip>("help", nullptr);
  // The clip is built without sound data, so its length is set by hand.
  clip->SetLengthForTest(5);
  game_->UpdateHelp("Toca nas imagens", "OK", clip);
  EXPECT_EQ(help->Find("Text")->GetComponent<Text>()->text, "Toca nas imagens");
  EXPECT_EQ(help->Find("ButtonExitHelp/Text")->GetComponent<Text>()->text, "OK");
  EXPECT_FALSE(audio_->isPlaying()) << "filling the pop-up does not start its sound";
  game_->UIOpenHelp();
  EXPECT_EQ(group_->alpha, 1);
  EXPECT_TRUE(group_->interactable && group_->blocksRaycasts);
  // The last root index is on top and 0 is behind the rest, where UICloseHelp puts the pop-up
  // again.
  EXPECT_EQ(help->SiblingIndex(), static_cast<int>(help->scene()->RootCount()) - 1);
  EXPECT_TRUE(audio_->isPlaying());
  LogCapture log;
  game_->UICloseHelp();
  EXPECT_TRUE(log.Contains("HidePopUp:HelpCanvas"));
  EXPECT_EQ(group_->alpha, 0);
  EXPECT_FALSE(group_->interactable || group_->blocksRaycasts);
  EXPECT_EQ(help->SiblingIndex(), 0);
  EXPECT_FALSE(audio_->isPlaying());
  // Without a sound the next opening is silent.
  game_->UpdateHelp("a", "b");
  // UpdateHelp without a clip must drop the earlier one, or this opening would play the old help
  // sound.
  game_->UIOpenHelp();
  EXPECT_FALSE(audio_->isPlaying());
}

TEST_F(SpriteGameTest, MissingPopUpsAndGroupsChangeNothing) {
  LogCapture log;
  // The name is logged even when no such object exists.
  game_->HidePopUp("Nowhere");
  EXPECT_TRUE(log.Contains("HidePopUp:Nowhere"));
  game_->ShowPopUp("NoGroup");
  EXPECT_EQ(engine_.scenes.Find("NoGroup")->SiblingIndex(), 3) << "not moved";
}

TEST_F(SpriteGameTest, InitializeRequestsAndStop) {
  LogCapture log;
  // StopGame runs three times while the fade object is completed: first with no FadeOutImage, then
  // with one lacking an Animation, then with both. What is missing is logged, and the first call
  // still ends the game.
  game_->StopGame();
  EXPECT_TRUE(log.Contains("SpriteGame.Stop() invoked"));
  EXPECT_TRUE(log.Contains("FadeOutImage object not found!"));
  EXPECT_FALSE(game_->IsGameActive());
  // The argument is the sound setting. The call also makes a stopped game active again.
  game_->Initialize(false);
  EXPECT_TRUE(game_->IsGameActive()) << "even after StopGame";
  EXPECT_FALSE(game_->IsSoundOn());

  auto* fade = engine_.scenes.ActiveScene()->AddRoot(std::make_unique<SceneObject>("FadeOutImage"));
  game_->StopGame();
  EXPECT_TRUE(log.Contains("FadeOutImage Animation not found!"));
  fade->AddComponent<Image>();
  auto* anim = fade->AddComponent<Animation>();
  // The object was added last and already has the top index, so it is moved to 0 first to make
  // StopGame's own move visible.
  engine_.scenes.ActiveScene()->SetRootIndex(fade, 0);
  game_->StopGame();
  EXPECT_TRUE(anim->isPlaying());
  EXPECT_EQ(fade->SiblingIndex(), static_cast<int>(fade->scene()->RootCount()) - 1);

  std::vector<std::pair<int, int>> selected;
  game_->OnGameSelected.Add([&](int w, int g) { selected.emplace_back(w, g); });
  HomeGameManager::ActiveWeek() = 17;
  // Only the game number is passed. The week comes from ActiveWeek, so listeners receive 17 and 2.
  game_->LoadGame(2);
  EXPECT_EQ(selected.back(), (std::pair<int, int>{17, 2}));

  ASSERT_FALSE(HomeGameManager::EDITING_MODE());
  game_->SetSetupMode();
  EXPECT_TRUE(HomeGameManager::EDITING_MODE());
  game_->SetPlayMode();
  EXPECT_FALSE(HomeGameManager::EDITING_MODE());
  game_->SetAudioEnabled(false);
  EXPECT_TRUE(AudioListener::Paused());
  game_->SetAudioEnabled(true);
  EXPECT_FALSE(AudioListener::Paused());

  auto* img = engine_.scenes.Find("FadeOutImage")->GetComponent<Image>();
  img->color = {0.2f, 0.4f, 0.6f, 1};
  // Hiding changes only alpha and keeps red, green and blue, so showImage can bring the image back
  // by setting alpha to 1.
  game_->hideImage(img->HasObject() ? &img->object() : nullptr);
  EXPECT_EQ(img->color, (Color{0.2f, 0.4f, 0.6f, 0}));
  game_->showImage(&img->object());
  EXPECT_EQ(img->color.a, 1);
}

}  // namespace
}  // namespace brivo
