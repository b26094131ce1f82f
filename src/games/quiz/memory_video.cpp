// The quiz's eight players: clips given over the first seconds, overlapping swaps, the
// end-of-clip check and the transition gate.
#include "core/home_game_manager.h"
#include "games/quiz/memory_game.h"
#include "engine/log.h"

namespace brivo {
namespace {
// A hidden player is scaled to nothing rather than switched off, so it can already play or prepare
// before it is seen.
void Show(VideoPlayer* p, bool on) {
  if (p) p->object().localScale = on ? Vec3{1, 1, 1} : Vec3{0, 0, 0};
}
}  // namespace

// Both loop players share one clip name. The wrong-answer players count from 1, so
// VideoPlayerWrong[0] gives "errado1"; a player that is none of the eight gives an empty name.
std::string MemoryGame::ClipNameOf(const VideoPlayer* p) const {
  if (p == VideoPlayerQuestion.get()) return "pergunta";
  if (p == VideoPlayerCorrect.get()) return "certo";
  for (auto& l : VideoPlayerLoop)
    if (p == l.get()) return "loop";
  for (size_t i = 0; i < VideoPlayerWrong.size(); i++)
    if (p == VideoPlayerWrong[i].get()) return "errado" + std::to_string(i + 1);
  return {};
}

void MemoryGame::SetAnimationFlag(bool on) {
  if (ScreenAnimator) ScreenAnimator->SetBool("StartAnimation", on);
}

void MemoryGame::InitializeVideoPlayer(VideoPlayer* player, const std::string& video, bool prepare) {
  if (!player) return;
  std::shared_ptr<VideoClip> clip;
  try {
    clip = GetBundleVideo("Memory", video);
  } catch (const std::exception& e) {
    Log::Info("Video clip not found: ", video, " (", e.what(), ")");
  }
  // After a failed lookup the clip is null and the player still counts as placed, so PlaceClipOnce
  // does not look for it again.
  player->SetClip(clip);
  player->SetDirectAudioMute(0, false);
  Show(player, false);
  if (prepare) player->Prepare();
  placed_.insert(player);
}

void MemoryGame::PlaceClipOnce(VideoPlayer* player) {
  // Placing a clip stops and hides its player: one that got its clip early (an answer
  // given in the first seconds) or that is on screen keeps what it has.
  if (!player || placed_.count(player) || player == current_video_player.get() || player->isPlaying()) return;
  InitializeVideoPlayer(player, ClipNameOf(player), true);
}

// Clips are placed one at a time: the loops after about 2 and 3 s, the right answer after 4 s, the
// wrong ones after 5, 6 and 7 s.
Routine MemoryGame::InitializeVideos() {
  co_await WaitSeconds(2);
  PlaceClipOnce(VideoPlayerLoop[0].get());
  co_await WaitSeconds(1);
  PlaceClipOnce(VideoPlayerLoop[1].get());
  co_await WaitSeconds(1);
  PlaceClipOnce(VideoPlayerCorrect.get());
  for (auto& wrong : VideoPlayerWrong) {
    co_await WaitSeconds(1);
    PlaceClipOnce(wrong.get());
  }
}

void MemoryGame::StartVideoPlayer(VideoPlayer* player) {
  Log::Info("Start video player!------------------------------------------");
  StartRoutine(SwapVideoPlayers(Ref<VideoPlayer>(player)), "MemoryGame.SwapVideoPlayers");
}

Routine MemoryGame::SwapVideoPlayers(Ref<VideoPlayer> new_player) {
  if (!new_player) co_return;
  // The new player starts while still hidden and is shown 0.3 s later, until when the old one
  // stays on screen.
  new_player->Play();
  if (!current_video_player) {
    Show(new_player.get(), true);
    current_video_player = new_player;
    co_return;
  }
  co_await WaitSeconds(ANIMATION_OVERLAP_TIME);
  if (!new_player) co_return;
  if (new_player == current_video_player) {
    Log::Info("Reboot time!");
    // ReplayInstruction has already stopped the question player, so only the others are stopped
    // here to begin again.
    if (new_player != VideoPlayerQuestion) {
      new_player->Stop();
      Log::Info("Goto frame 1 ");
    }
    new_player->Play();
    Log::Info("Play again");
    co_return;
  }
  Log::Info("Do the old switcharoo!!!");
  Show(new_player.get(), true);
  if (VideoPlayer* old = current_video_player.get()) {
    Show(old, false);
    Log::Info("Stopping the old video");
    old->Stop();
    old->Prepare();
  }
  current_video_player = new_player;
}

// Started beside SwapVideoPlayers: the flag clears after 0.18 s and the gate opens after 0.36 s,
// past the 0.3 s swap, so EndOfClipCheck then finds the new player as the current one.
Routine MemoryGame::EnableAnimation() {
  co_await WaitSeconds(ANIMATION_OVERLAP_TIME * 0.6);
  SetAnimationFlag(false);
  co_await WaitSeconds(ANIMATION_OVERLAP_TIME * 0.6);
  animation_ready = true;
}

void MemoryGame::IntroStillStep() {
  if (_current_state != MemoryGameStates::GAME_INTRO || !VideoPlayerQuestion) return;
  if (VideoPlayerQuestion->frame() >= 1) {
    VideoPlayerQuestion->SetFrame(1);
    VideoPlayerQuestion->Pause();
    VideoPlayerQuestion->SetDirectAudioMute(0, false);
  }
}

void MemoryGame::EndOfClipCheck() {
  VideoPlayer* cur = current_video_player.get();
  if (!animation_ready || !cur || !cur->isPlaying()) return;
  // The end is reported 0.3 s early, at 9.7 s of a 10 s clip, which leaves the next player its
  // overlap.
  if (cur->time() >= cur->length() - static_cast<double>(ANIMATION_OVERLAP_TIME)) {
    Log::Info(std::string(49, '#'));
    OnVideoEnded(cur);
    if (!game_won) {
      SetAnimationFlag(true);
      // The closed gate keeps the following frames from reporting the same end again.
      animation_ready = false;
    }
  }
}

}  // namespace brivo
