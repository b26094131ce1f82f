/*
 * Turns cards on the virtual clock and checks in which frame the picture changes, the full width
 * returns and the screen hears of the end. A turn narrows the card's horizontal scale to zero,
 * swaps the sprite, then widens it again; the state is Moving meanwhile, and the side changes at
 * the end. Card() builds a card and runs its first frame, and RunFlip() then records one turn as
 * frame offsets that the tests compare with the flip time.
 */
#include "components/interaction/flippable_object.h"

#include <gtest/gtest.h>

#include "interaction_fixture.h"
#include "engine/resources.h"
#include "engine/widgets.h"

namespace brivo {
namespace {

using Sides = FlippableObject::Sides;
using State = FlippableObject::State;
using test::RecordingGame;

// The tests tell pictures apart by address or key, so the bytes need not form an image.
std::shared_ptr<Sprite> Picture(const std::string& key) {
  return std::make_shared<Sprite>(key, std::make_shared<const std::string>("not decoded here"));
}

class CardTest : public test::InteractionTest {
 protected:
  void SetUp() override {
    InteractionTest::SetUp();
    canvas_ = Root("Canvas");
    game_ = canvas_->CreateChild("Screen")->AddComponent<RecordingGame>();
  }

  FlippableObject* Card(int flip_time, Sides start = Sides::Front) {
    SceneObject* o = canvas_->CreateChild("Card");
    o->localPosition = {500, 500, 0};
    o->size = {100, 150};
    // Three different values, so a turn that mixed up the axes would show.
    o->localScale = {2, 3, 4};
    auto* image = o->AddComponent<Image>();
    // The picture has to agree with StartingSide, because the tests judge a turn by which sprite
    // is shown afterwards.
    image->sprite = start == Sides::Front ? front_ : back_;
    auto* card = o->AddComponent<FlippableObject>();
    card->ID = 9;
    card->ObjectFlipTime = flip_time;
    card->ImageFront = front_;
    card->ImageBack = back_;
    card->StartingSide = start;
    card->spriteGame = game_;
    // The component starts in this frame, with the fields set above. Scale changes made later do
    // not alter the scale a turn returns to.
    Step();
    return card;
  }
  static Sprite* Shown(FlippableObject* card) { return card->object().GetComponent<Image>()->sprite.get(); }

  // Frame offsets, from the frame of the Flip() call, of the picture change, of the
  // first frame back at full width, and of the flip-stopped callback.
  struct Trace {
    // -1 means not seen yet, which also tells RunFlip what to look for next.
    int picture = -1, full_width = -1, stopped = -1;
    std::vector<Vec3> scales;
    Sides side_at_picture = Sides::Front;
  };
  // Calls Flip() and samples the card once per frame until flip_stopped arrives, for 300 samples
  // at the longest. The card must be at rest, or the call is ignored.
  Trace RunFlip(FlippableObject* card) {
    Trace tr;
    Sprite* before = Shown(card);
    Vec3 full = card->OriginalScale();
    int64_t start = Frame();
    // Callbacks from earlier turns lie before this index and are skipped.
    size_t calls = game_->calls.size();
    card->Flip();
    for (int k = 0; k < 300; k++) {
      // Offset 0 is the state straight after the call, before another frame has run; a flip time
      // of 0 changes the picture there.
      if (k > 0) Step();
      tr.scales.push_back(card->object().localScale);
      if (tr.picture < 0 && Shown(card) != before) {
        tr.picture = k;
        tr.side_at_picture = card->CurrentSide;
      }
      // The card is at full width before it narrows too, so full width counts only once the
      // picture has changed.
      if (tr.picture >= 0 && tr.full_width < 0 && card->object().localScale == full) tr.full_width = k;
      for (size_t i = calls; i < game_->calls.size(); i++)
        if (game_->calls[i].what == "flip_stopped") tr.stopped = static_cast<int>(game_->calls[i].frame - start);
      if (tr.stopped >= 0) break;
    }
    return tr;
  }

  SceneObject* canvas_ = nullptr;
  RecordingGame* game_ = nullptr;
  std::shared_ptr<Sprite> front_ = Picture("front"), back_ = Picture("back");
};

TEST_F(CardTest, TurnTimingFollowsHalfTheFlipTime) {
  struct Case {
    int flip_time;
    // Half the flip time in whole milliseconds, at 60 frames a second: 801 / 2 = 400 ms is 24
    // frames, 100 / 2 = 50 ms is 3, and 1 / 2 = 0 leaves no frames at all.
    int picture, full_width, stopped;
  } cases[] = {
      {800, 24, 48, 49},  // 400 ms narrowing, 400 ms widening, stopped a frame after full width
      {801, 24, 48, 49},  // the odd millisecond is lost
      {100, 3, 6, 7},
      {0, 0, 0, 1},  // no narrowing or widening: picture in the frame of the call
      {1, 0, 0, 1},
      {-7, 0, 0, 1},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.flip_time);
    SetUp();
    auto* card = Card(c.flip_time);
    Trace tr = RunFlip(card);
    EXPECT_EQ(tr.picture, c.picture);
    EXPECT_EQ(tr.full_width, c.full_width);
    EXPECT_EQ(tr.stopped, c.stopped);
    EXPECT_EQ(tr.side_at_picture, Sides::Front);  // the side changes only at the very end
    EXPECT_EQ(Shown(card), back_.get());
    EXPECT_EQ(card->CurrentSide, Sides::Back);
    EXPECT_EQ(card->CurrentState, State::Stopped);
    EXPECT_EQ(game_->Names(), (std::vector<std::string>{"flip_started", "flip_stopped"}));
    EXPECT_EQ(game_->calls[0].a, 9);
    EXPECT_EQ(game_->calls[1].a, 9);
    // With no time to turn, the picture and the full width come in the same sample, so no zero
    // width is recorded.
    if (c.picture > 0) {
      EXPECT_EQ(tr.scales[static_cast<size_t>(c.picture)].x, 0.0f);  // new picture first drawn edge-on
    }
  }
}

TEST_F(CardTest, OnlyTheHorizontalScaleChanges) {
  auto* card = Card(800);
  card->object().localScale = {5, 5, 5};  // overwritten by the next turn
  Trace tr = RunFlip(card);
  EXPECT_FLOAT_EQ(tr.scales[12].x, 1.0f);  // 200 of 400 ms: half of 2
  // Frame 36 is 600 ms: 200 of the 400 ms of widening, so again half of 2.
  EXPECT_FLOAT_EQ(tr.scales[36].x, 1.0f);
  // Offset 0 is left out, as the {5, 5, 5} may still stand before a frame has run.
  for (size_t k = 1; k < tr.scales.size(); k++) {
    EXPECT_EQ(tr.scales[k].y, 3.0f) << k;
    EXPECT_EQ(tr.scales[k].z, 4.0f) << k;
    EXPECT_LE(tr.scales[k].x, 2.0f) << k;
  }
  EXPECT_EQ(card->object().localScale, (Vec3{2, 3, 4}));
}

TEST_F(CardTest, FlipDuringATurnIsIgnoredAndTwoTurnsShowTheStartingSide) {
  for (Sides start : {Sides::Front, Sides::Back}) {
    SCOPED_TRACE(static_cast<int>(start));
    SetUp();
    auto* card = Card(800, start);
    Sprite* starting_picture = Shown(card);
    card->Flip();
    Step(10);
    EXPECT_EQ(card->CurrentState, State::Moving);
    card->Flip();
    // With the 10 frames before, this passes the 49 a turn takes. Had the second call been queued
    // or restarted the turn, the callbacks or the picture would differ.
    Step(60);
    EXPECT_EQ(game_->Names(), (std::vector<std::string>{"flip_started", "flip_stopped"}));
    EXPECT_NE(Shown(card), starting_picture);
    Trace second = RunFlip(card);
    EXPECT_EQ(second.stopped, 49);
    EXPECT_EQ(Shown(card), starting_picture);
    EXPECT_EQ(card->CurrentSide, start);
  }
}

TEST_F(CardTest, CardWithoutScreenTurnsSilently) {
  auto* card = Card(0);
  card->spriteGame = nullptr;
  // No callback can end the recording here, so RunFlip goes through all its 300 samples.
  Trace tr = RunFlip(card);
  EXPECT_EQ(tr.picture, 0);
  EXPECT_EQ(Shown(card), back_.get());
  EXPECT_EQ(card->CurrentState, State::Stopped);
  EXPECT_TRUE(game_->calls.empty());
}

TEST_F(CardTest, StillAnItemThatDrags) {
  auto* card = Card(800);
  Press({500, 500});
  MoveTo({700, 400});
  EXPECT_TRUE(card->IsDragging());
  EXPECT_EQ(card->object().position(), (Vec3{700, 400, 0}));
}

TEST_F(CardTest, SceneFileSetsCardFieldsAndBindsFlip) {
  test::TempRoot root;
  root.Write("Cards/front.png", "png");
  root.Write("Cards/back.png", "png");
  // Set before the scene is loaded, so that its picture names can be found; those names leave out
  // the .png ending.
  Resources::SetRoots({root.str()});
  auto scene = LoadSceneFromJson("T", R"({"objects": [
    {"name": "Card", "size": [100, 100], "components": [
      {"type": "Image", "Sprite": "Cards/back"},
      {"type": "FlippableObject", "ID": 3, "SnapDistance": 2, "ObjectFlipTime": 500, "StartingSide": 1,
       "ImageFront": "Cards/front", "ImageBack": "Cards/back"},
      {"type": "Button", "OnClick": [{"target": "Card", "call": "FlippableObject.Flip"},
                                     {"target": "Card", "call": "InteractiveObject.SetBasePosition"}]}]}]})",
                                  "scenes/T.json");
  auto* card = scene->Root(0)->GetComponent<FlippableObject>();
  EXPECT_EQ(card->ID, 3);
  EXPECT_FLOAT_EQ(card->SnapDistance, 2);
  EXPECT_EQ(card->ObjectFlipTime, 500);
  EXPECT_EQ(card->StartingSide, Sides::Back);
  ASSERT_TRUE(card->ImageFront && card->ImageBack);
  EXPECT_EQ(card->ImageFront->key(), "Cards/front");
  engine_.scenes.SetActiveScene(std::move(scene));
  Step();
  // One click makes both bound calls. The second names InteractiveObject although the object
  // carries a FlippableObject.
  card->object().GetComponent<Button>()->Click();
  EXPECT_EQ(card->CurrentState, State::Moving);
  // A 500 ms turn takes 30 frames, so 40 are past its end. The card started on its back and now
  // shows the front.
  Step(40);
  EXPECT_EQ(card->object().GetComponent<Image>()->sprite->key(), "Cards/front");
}

}  // namespace
}  // namespace brivo
