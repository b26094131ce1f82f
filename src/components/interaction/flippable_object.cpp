/*
 * Turns a card over by scaling its width to zero and back, swapping the sprite in between. Flip()
 * starts a routine that runs over many frames, and CurrentState keeps a second one from starting
 * until the first has finished. The screen, if set, is told at both ends.
 */
#include "components/interaction/flippable_object.h"

#include "engine/clock.h"
#include "engine/object.h"
#include "engine/widgets.h"

namespace brivo {

void FlippableObject::Start() {
  InteractiveObject::Start();
  original_scale = object().localScale;
  CurrentSide = StartingSide;
}

void FlippableObject::Update() { InteractiveObject::Update(); }

void FlippableObject::Flip() {
  if (CurrentState == State::Moving) return;
  CurrentState = State::Moving;
  StartRoutine(ProcessCardFlip(), "ProcessCardFlip");
}

Routine FlippableObject::ProcessCardFlip() {
  // Each half gets half the time, 400 ms of 800. A time of 0 or 1 gives 0, so both loops are
  // skipped and nothing divides by zero.
  const int32_t half = ObjectFlipTime / 2;
  if (spriteGame) spriteGame->OnObjectFlipStarted(ID);
  const Vec3 edge_on{0, original_scale.y, original_scale.z};
  Stopwatch watch;
  watch.Start();

  while (watch.ElapsedMilliseconds() < half) {
    float t = static_cast<float>(watch.ElapsedMilliseconds()) / static_cast<float>(half);
    object().localScale = Lerp(original_scale, edge_on, t);
    co_await NextFrame();
  }

  // CurrentSide still names the side being left; it changes only after the card is wide again.
  if (auto* image = object().GetComponent<Image>())
    image->sprite = CurrentSide == Sides::Back ? ImageFront : ImageBack;
  watch.Restart();

  // The first widening step runs now, so the new picture is first drawn edge-on.
  while (watch.ElapsedMilliseconds() < half) {
    float t = static_cast<float>(watch.ElapsedMilliseconds()) / static_cast<float>(half);
    object().localScale = Lerp(edge_on, original_scale, t);
    co_await NextFrame();
  }

  object().localScale = original_scale;
  co_await NextFrame();

  // State and side are settled before the callback, so a Flip() called from it is accepted and
  // starts from the new side.
  CurrentState = State::Stopped;
  CurrentSide = CurrentSide == Sides::Front ? Sides::Back : Sides::Front;
  if (spriteGame) spriteGame->OnObjectFlipStopped(ID);
}

}  // namespace brivo
