/*
 * Drags items onto targets with scripted pointer events and checks where they come to rest, which
 * object becomes their parent and which callbacks the screen gets. On release the item goes
 * through the screen's target list in order and takes the first target that matches, has room and
 * lies within the landing radius. It then becomes a child of that target's Container, at once or
 * after a glide; otherwise it stays where it was dropped or glides back to its base pose. Items
 * read their settings when they start, so tests set the fields first, then run a frame, then drag.
 */
#include "components/interaction/interactive_object.h"

#include <gtest/gtest.h>

#include "interaction_fixture.h"
#include "engine/log.h"
#include "engine/widgets.h"

namespace brivo {
namespace {

using test::RecordingGame;

// Compares each axis on its own, so the tolerance is per axis and not a distance.
void ExpectNear(Vec3 a, Vec3 b, float tol = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

// Items live under "Items", targets under "Targets"; the canvas sits at the origin, so
// local positions are world positions and design units.
class ItemTest : public test::InteractionTest {
 protected:
  void SetUp() override {
    InteractionTest::SetUp();
    SceneObject* canvas = Root("Canvas");
    game_ = canvas->CreateChild("Screen")->AddComponent<RecordingGame>();
    targets_ = canvas->CreateChild("Targets");
    items_ = canvas->CreateChild("Items");
    game_->InteractiveObjectsParent = items_;
    game_->TargetObjectsParent = targets_;
  }

  // Runs no frame, so the caller can still change fields before the item starts. The default snap
  // distance of 0.5 gives a landing radius of 50 units.
  InteractiveObject* Item(Vec3 pos, int id = 1, int group = 0, float snap_distance = 0.5f) {
    SceneObject* o = items_->CreateChild("Item" + std::to_string(items_->ChildCount()));
    o->localPosition = pos;
    o->size = {100, 100};
    o->AddComponent<Image>()->raycastTarget = true;
    auto* item = o->AddComponent<InteractiveObject>();
    item->ID = id;
    item->Group = group;
    item->SnapDistance = snap_distance;
    item->spriteGame = game_;
    return item;
  }
  // Without a container the target counts as full, whatever its capacity.
  TargetObject* Target(Vec3 pos, int id = 1, int group = 0, int capacity = 1, bool container = true) {
    SceneObject* o = targets_->CreateChild("Target" + std::to_string(targets_->ChildCount()));
    o->localPosition = pos;
    o->size = {120, 120};
    auto* t = o->AddComponent<TargetObject>();
    t->ID = id;
    t->Group = group;
    t->Capacity = capacity;
    if (container) o->CreateChild("Container");
    // Items search this list in order, so targets created earlier are tried first.
    game_->targets.push_back(t);
    return t;
  }
  // Takes three frames, one for each pointer event. The press goes to the item's centre, so
  // nothing else may lie on top of it there.
  void Drag(InteractiveObject* item, Vec2 to) {
    Press(item->object().position().xy());
    MoveTo(to);
    Release(to);
  }
  // Both halves are needed: an item landed directly on a target without a container has the base
  // object set but is not attached.
  bool RestsOn(InteractiveObject* item, TargetObject* t) {
    return item->BaseObject() == t && item->object().parent() == t->Container();
  }

  RecordingGame* game_ = nullptr;
  SceneObject* targets_ = nullptr;
  SceneObject* items_ = nullptr;
};

TEST_F(ItemTest, StartFixesLandingRadiusAndBasePose) {
  struct Case {
    float snap_distance;
    // The radius is cut toward zero, so 0.509 gives 50 and not 51, and -0.255 gives -25. A value
    // too large for an int is held at the largest one.
    int expect;
  } cases[] = {{0.5f, 50}, {0.509f, 50}, {0, 0}, {-0.255f, -25}, {1e20f, 2147483647}};
  for (auto& c : cases) {
    auto* item = Item({300, 200, 7}, 1, 0, c.snap_distance);
    // Set before the frame below, because the item takes its base pose when it starts.
    item->object().localRotation = Quat::Euler(0, 0, 30);
    Step();
    EXPECT_EQ(item->SnapPixels(), c.expect) << c.snap_distance;
    EXPECT_EQ(item->BaseStartPosition(), (Vec3{300, 200, 7}));
    EXPECT_EQ(item->BaseStartAngles(), Quat::Euler(0, 0, 30));
  }
}

TEST_F(ItemTest, LandsWithinTheRadiusMeasuredIn3D) {
  struct Case {
    const char* name;
    float snap_distance;
    // {30, 40, 0} and {40, 0, 30} are both exactly 50 long, and {40.5, 0, 30} is about 50.4. With
    // a snap distance of 0.509 the radius is still 50, so an offset of 50.5 misses.
    Vec3 target_offset;  // target position relative to the drop point
    bool lands;
  } cases[] = {
      {"exactly at the radius", 0.5f, {30, 40, 0}, true},
      {"a hair past it", 0.5f, {0, 50.25f, 0}, false},
      {"depth counts", 0.5f, {40, 0, 30}, true},
      {"depth counts past it", 0.5f, {40.5f, 0, 30}, false},
      {"radius truncated to whole units", 0.509f, {0, 50.5f, 0}, false},
      {"zero radius, same point", 0, {0, 0, 0}, true},
      {"zero radius, one unit off", 0, {1, 0, 0}, false},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    Vec2 drop{1000, 500};
    TargetObject* t = Target(Vec3{drop.x, drop.y, 0} + c.target_offset, 1);
    auto* item = Item({300, 300, 0}, 1, 0, c.snap_distance);
    // Without the glide the landing happens in the frame of the release, so the result can be
    // checked straight after the drag.
    item->SmoothSnap = false;
    Step();
    Drag(item, drop);
    EXPECT_EQ(RestsOn(item, t), c.lands);
    if (c.lands) {
      EXPECT_EQ(game_->Names(), (std::vector<std::string>{"drag_started", "landed"}));
      // Landing moves the item onto the target's own position, however far off within the radius
      // it was dropped.
      ExpectNear(item->object().position(), t->object().position());
    } else {
      EXPECT_EQ(game_->Names(), (std::vector<std::string>{"drag_started", "drag_stopped"}));
      ExpectNear(item->object().position(), {drop.x, drop.y, 0});
      EXPECT_EQ(item->object().parent(), items_);
    }
  }
}

TEST_F(ItemTest, EarlierSuitableTargetWinsOverNearerLaterOne) {
  // 40 units from the drop point and so within the radius of 50, while the second target lies
  // exactly under the drop.
  TargetObject* far_first = Target({1040, 500, 0}, 1);
  TargetObject* exact_second = Target({1000, 500, 0}, 1);
  auto* item = Item({300, 300, 0});
  item->SmoothSnap = false;
  Step();
  Drag(item, {1000, 500});
  EXPECT_TRUE(RestsOn(item, far_first));
  // Both targets have id 1, so the landed callback cannot tell them apart; the empty container
  // does.
  EXPECT_EQ(exact_second->Container()->ChildCount(), 0u);
  ASSERT_NE(game_->Find("landed"), nullptr);
  EXPECT_EQ(game_->Find("landed")->b, 1);
}

TEST_F(ItemTest, MatchingByIdAndGroup) {
  struct Case {
    int target_id, target_group;
    // Each flag guards its own field: with block_ids off an item of id 1 lands on a target of id
    // 2, but a different group still stops it unless block_groups is off too.
    bool block_ids, block_groups;
    bool lands;
  } cases[] = {
      {1, 4, true, true, true},  {2, 4, true, true, false}, {2, 4, false, true, true},
      {1, 5, true, true, false}, {1, 5, true, false, true}, {2, 5, false, false, true},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.target_id << "/" << c.target_group << " " << c.block_ids << c.block_groups);
    SetUp();
    TargetObject* t = Target({1000, 500, 0}, c.target_id, c.target_group);
    auto* item = Item({300, 300, 0}, 1, 4);
    item->SmoothSnap = false;
    item->BlockDifferentIDS = c.block_ids;
    item->BlockDifferentGroups = c.block_groups;
    Step();
    Drag(item, {1000, 500});
    EXPECT_EQ(RestsOn(item, t), c.lands);
    if (c.lands) {
      ASSERT_NE(game_->Find("landed"), nullptr);
      EXPECT_EQ(game_->Find("landed")->b, c.target_id);
    }
  }
}

TEST_F(ItemTest, FullTargetIsPassedOverForTheNextSuitableOne) {
  TargetObject* full = Target({1000, 500, 0}, 1, 0, 1);
  // A target is full when its container has as many children as its capacity; this child need not
  // be an item.
  full->Container()->CreateChild("Occupant");
  TargetObject* roomy = Target({1010, 500, 0}, 1, 0, 2);
  roomy->Container()->CreateChild("Occupant");
  auto* item = Item({300, 300, 0});
  item->SmoothSnap = false;
  Step();
  EXPECT_TRUE(full->IsFull());
  EXPECT_FALSE(roomy->IsFull());
  Drag(item, {1000, 500});
  EXPECT_TRUE(RestsOn(item, roomy));
  // The occupant and the landed item make two children, which reaches the capacity of 2.
  EXPECT_TRUE(roomy->IsFull());
}

TEST_F(ItemTest, EmptyTargetListLeavesTheItemWhereItWasDropped) {
  auto* item = Item({300, 300, 0});
  // With targets in the list, a drop none of them takes would now glide back. With an empty list
  // the item stays, and no drag_stopped is reported either.
  item->AllowRandomPlacement = false;
  Step();
  Drag(item, {800, 600});
  // Longer than the 54 frames a glide takes at the default delay, so a glide started by the drop
  // would have shown its result.
  Step(80);
  EXPECT_FALSE(item->IsSnapping());
  ExpectNear(item->object().position(), {800, 600, 0});
  EXPECT_EQ(game_->Names(), (std::vector<std::string>{"drag_started"}));
}

TEST_F(ItemTest, ItemWithoutScreenMovesButNeverLands) {
  TargetObject* t = Target({1000, 500, 0});
  auto* item = Item({300, 300, 0});
  // The target list is reached through the screen, so without one there is nothing to land on and
  // nobody to tell.
  item->spriteGame = nullptr;
  Step();
  Drag(item, {1000, 500});
  Step(80);
  EXPECT_EQ(item->BaseObject(), nullptr);
  EXPECT_EQ(t->Container()->ChildCount(), 0u);
  ExpectNear(item->object().position(), {1000, 500, 0});
  EXPECT_TRUE(game_->calls.empty());
}

TEST_F(ItemTest, NonDraggableItemReportsATouchOnThePress) {
  Target({300, 300, 0});
  auto* item = Item({300, 300, 0}, 6, 2);
  item->AllowDragging = false;
  Step();
  // Off centre but inside the 100 by 100 item, which reaches from 250 to 350 on both axes.
  Press({310, 290});
  ASSERT_EQ(game_->Names(), (std::vector<std::string>{"touched"}));
  EXPECT_EQ(game_->calls[0].a, 6);
  EXPECT_EQ(game_->calls[0].b, 2);
  EXPECT_EQ(game_->calls[0].object, &item->object());
  // Moving and releasing add no callbacks and leave the item in place: the touch belongs to the
  // press alone.
  MoveTo({900, 900});
  Release({900, 900});
  EXPECT_EQ(game_->Names(), (std::vector<std::string>{"touched"}));
  EXPECT_EQ(item->object().position(), (Vec3{300, 300, 0}));
}

TEST_F(ItemTest, RestingItemIsTakenOffOnlyWhenRemovingIsAllowed) {
  for (bool allow : {false, true}) {
    SCOPED_TRACE(allow);
    SetUp();
    TargetObject* t = Target({1000, 500, 0});
    auto* item = Item({300, 300, 0});
    item->SmoothSnap = false;
    item->AllowRemoving = allow;
    Step();
    Drag(item, {1000, 500});
    ASSERT_TRUE(RestsOn(item, t));
    // Drops the callbacks of the first drag, so what follows comes from the second press.
    game_->calls.clear();
    Press({1000, 500});
    EXPECT_EQ(item->IsDragging(), allow);
    if (allow) {
      EXPECT_EQ(game_->Names(), (std::vector<std::string>{"drag_started"}));
      // Taking the item off happens on the press itself, before it has moved: it changes parent
      // and loses its base object but keeps its world position.
      EXPECT_EQ(item->object().parent(), items_);
      EXPECT_EQ(item->BaseObject(), nullptr);
      ExpectNear(item->object().position(), {1000, 500, 0});
    } else {
      EXPECT_TRUE(game_->calls.empty());
      EXPECT_TRUE(RestsOn(item, t));
      MoveTo({600, 600});
      Release({600, 600});
      EXPECT_TRUE(RestsOn(item, t));
      EXPECT_TRUE(game_->calls.empty());
    }
  }
}

TEST_F(ItemTest, DropNoTargetTakesReportsAtOnceThenGlidesBackWhenPlacementIsFixed) {
  for (bool random_placement : {true, false}) {
    SCOPED_TRACE(random_placement);
    SetUp();
    // Far out of reach of the drop, but it has to exist: with an empty target list there would be
    // neither a report nor a glide back.
    Target({1500, 900, 0});
    auto* item = Item({300, 300, 0});
    item->AllowRandomPlacement = random_placement;
    item->SmoothSnap = false;  // the glide back happens anyway
    Step();
    Drag(item, {800, 600});
    // Drag() ends with the frame that handles the release, so this is the release frame.
    int64_t release = Frame();
    ASSERT_NE(game_->Find("drag_stopped"), nullptr);
    EXPECT_EQ(game_->Find("drag_stopped")->frame, release);
    EXPECT_EQ(item->IsSnapping(), !random_placement);
    Step(60);
    Vec3 expect = random_placement ? Vec3{800, 600, 0} : Vec3{300, 300, 0};
    ExpectNear(item->object().position(), expect);
    EXPECT_FALSE(item->IsSnapping());
    EXPECT_EQ(item->BaseObject(), nullptr);
    EXPECT_EQ(item->object().parent(), items_);
    // The glide back ends silently; drag_stopped was already reported on the release.
    EXPECT_EQ(game_->Names(), (std::vector<std::string>{"drag_started", "drag_stopped"}));
  }
}

TEST_F(ItemTest, GlideLandsAfterNinetyPercentOfTheDelay) {
  struct Case {
    int delay_ms;
    // 90 % of 1000 ms is 900 ms, exactly 54 frames. For 100 ms it is 90 ms, or 5.4 frames, so the
    // landing comes in the 6th; a delay of 0 lands in the release frame itself.
    int frames;  // at 60 fps: the first frame at or after 90 % of the delay
  } cases[] = {{1000, 54}, {500, 27}, {100, 6}, {0, 0}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.delay_ms);
    SetUp();
    TargetObject* t = Target({1000, 500, 0}, 3);
    t->object().localRotation = Quat::Euler(0, 0, 90);
    auto* item = Item({300, 300, 0}, 3);
    item->SmoothSnapDelay = c.delay_ms;
    Step();
    Press({300, 300});
    MoveTo({1020, 500});
    Push(InputEvent::Type::PointerUp, {1020, 500});
    Step();
    int64_t release = Frame();
    if (c.frames > 0) {
      EXPECT_TRUE(item->IsSnapping());
      // Stops one frame short of the landing, to show that the item is still gliding and still
      // under its old parent.
      Step(c.frames - 1);
      EXPECT_TRUE(item->IsSnapping());
      EXPECT_EQ(game_->Find("landed"), nullptr);
      EXPECT_EQ(item->object().parent(), items_);
      Step();
    }
    const auto* landed = game_->Find("landed");
    ASSERT_NE(landed, nullptr);
    EXPECT_EQ(landed->frame - release, c.frames);
    EXPECT_EQ(landed->a, 3);
    EXPECT_EQ(landed->b, 3);
    EXPECT_FALSE(item->IsSnapping());
    EXPECT_TRUE(RestsOn(item, t));
    ExpectNear(item->object().position(), {1000, 500, 0});
    Quat r = item->object().rotation(), want = t->object().rotation();
    // The absolute value accepts both signs of the quaternion, which stand for the same rotation.
    EXPECT_NEAR(std::fabs(r.x * want.x + r.y * want.y + r.z * want.z + r.w * want.w), 1.0f, 1e-5f);
    // A drop ends in either a landing or drag_stopped, not both.
    EXPECT_EQ(game_->Find("drag_stopped"), nullptr);
  }
}

TEST_F(ItemTest, GlideEasesOutCubically) {
  TargetObject* t = Target({1000, 500, 0});
  t->object().localRotation = Quat::Euler(0, 0, 90);
  auto* item = Item({300, 300, 0});
  Step();
  Press({300, 300});
  MoveTo({1040, 530});
  Release({1040, 530});
  Step(30);  // 500 ms: x = 0.5, t = 1 - 0.5^3
  float ease = 0.875f;
  // Seven eighths of the way: x is 1040 - 0.875 * 40 = 1005 and y is 530 - 0.875 * 30 = 503.75.
  ExpectNear(item->object().position(), Lerp(Vec3{1040, 530, 0}, Vec3{1000, 500, 0}, ease));
  // The item started unrotated and has not been attached to the container yet, so its local
  // rotation runs from identity to the target's 90 degrees.
  Quat r = item->object().localRotation, want = Lerp(Quat::Identity(), Quat::Euler(0, 0, 90), ease);
  EXPECT_NEAR(r.z, want.z, 1e-5f);
  EXPECT_NEAR(r.w, want.w, 1e-5f);
}

TEST_F(ItemTest, PressDuringGlideStopsItWhereItIs) {
  TargetObject* t = Target({1000, 500, 0});
  auto* item = Item({300, 300, 0});
  Step();
  Press({300, 300});
  MoveTo({1040, 500});
  Release({1040, 500});
  // About 333 ms, well before the landing at 900 ms.
  Step(20);
  ASSERT_TRUE(item->IsSnapping());
  Vec3 where = item->object().position();
  game_->calls.clear();
  Press(where.xy());
  EXPECT_TRUE(item->IsDragging());
  EXPECT_FALSE(item->IsSnapping());
  EXPECT_EQ(game_->Names(), (std::vector<std::string>{"drag_started"}));
  ExpectNear(item->object().position(), where);
  // Runs past the time at which the glide would have landed; a glide that was only hidden, not
  // stopped, would attach the item here.
  Step(80);
  EXPECT_EQ(item->BaseObject(), nullptr);
  EXPECT_EQ(t->Container()->ChildCount(), 0u);
  ExpectNear(item->object().position(), where);
}

TEST_F(ItemTest, DragForcesDepthToZeroAndKeepsRotation) {
  auto* item = Item({300, 300, 25});
  item->object().localRotation = Quat::Euler(0, 0, 45);
  Item({380, 300, 0}, 2);  // drawn above the first, until the drag starts
  Step();
  // Only the first item lies under x = 280: it covers 250 to 350, the second 330 to 430.
  Press({280, 300});
  EXPECT_TRUE(item->IsDragging());
  EXPECT_EQ(item->object().SiblingIndex(), 1);  // moved to the end of its siblings
  // The item's centre jumps to the pointer, from 300 to 280, as the grab offset is not kept.
  EXPECT_EQ(item->object().position(), (Vec3{280, 300, 0}));
  MoveTo({700, 650});
  EXPECT_EQ(item->object().position(), (Vec3{700, 650, 0}));
  EXPECT_EQ(item->object().localRotation, Quat::Euler(0, 0, 45));
}

TEST_F(ItemTest, DragFollowsTheMainCameraRay) {
  SceneObject* cam = Root("MainCamera");
  cam->localPosition = {960, 540, -50};
  cam->AddComponent<Camera>()->orthographicSize = 1080;  // two world units per design unit
  auto* item = Item({960, 540, 0});
  Step();
  Press({960, 540});
  MoveTo({1060, 590});
  // The pointer is 100 right of the screen centre and 50 from it vertically, which doubles to 200
  // and 100 world units: 960 + 200 and 540 + 100.
  ExpectNear(item->object().position(), {1160, 640, 0});
}

TEST_F(ItemTest, TargetWithoutContainerCountsAsFullAndNeverTakesAnItem) {
  TargetObject* bare = Target({1000, 500, 0}, 1, 0, 1, false);
  auto* item = Item({300, 300, 0});
  item->SmoothSnap = false;
  Step();
  LogCapture log;
  EXPECT_TRUE(bare->IsFull());
  Drag(item, {1000, 500});
  // Looking for the container logs this when there is none: once for the IsFull() call above and
  // once for the search on the drop.
  EXPECT_EQ(log.Count("Can't find target container!!!"), 2);
  EXPECT_EQ(game_->Names(), (std::vector<std::string>{"drag_started", "drag_stopped"}));

  // Landing on it directly: posed and marked as resting, but not attached or reported.
  log.Clear();
  game_->calls.clear();
  item->LandOnTarget({1000, 500, 0}, Quat::Euler(0, 0, 10), bare);
  EXPECT_EQ(log.Count("Can't find target container!!!"), 1);
  EXPECT_EQ(item->BaseObject(), bare);
  EXPECT_EQ(item->object().parent(), items_);
  EXPECT_EQ(item->object().position(), (Vec3{1000, 500, 0}));
  EXPECT_TRUE(game_->calls.empty());
}

TEST_F(ItemTest, ResetSetBasePositionAndSnapToBase) {
  TargetObject* t = Target({1000, 500, 0});
  auto* item = Item({300, 300, 0});
  item->SmoothSnap = false;
  Step();
  Drag(item, {1000, 500});
  ASSERT_TRUE(RestsOn(item, t));
  // Undoes the landing: the item leaves the container and returns to the base pose it took when it
  // started.
  item->Reset();
  EXPECT_EQ(item->object().parent(), items_);
  EXPECT_EQ(item->BaseObject(), nullptr);
  ExpectNear(item->object().position(), {300, 300, 0});

  item->object().SetPosition({500, 700, 0});
  // Makes the current pose the new base, so the glide below ends at {500, 700, 0} and no longer at
  // {300, 300, 0}.
  item->SetBasePosition();
  item->object().SetPosition({900, 100, 0});
  item->SnapToBasePosition();  // a glide even without SmoothSnap
  EXPECT_TRUE(item->IsSnapping());
  // 54 frames are 900 ms, 90 % of the default delay of 1000 ms, so this is the very frame in which
  // the glide ends.
  Step(54);
  EXPECT_FALSE(item->IsSnapping());
  ExpectNear(item->object().position(), {500, 700, 0});
  // Reset() and the glide to the base position add no callbacks to those of the drag.
  EXPECT_EQ(game_->Names(), (std::vector<std::string>{"drag_started", "landed"}));
}

TEST_F(ItemTest, SceneFileSetsItemAndTargetFieldsAndTheScreensTargets) {
  // Screen names Slot and Items before either has appeared in the file, while Card names Screen
  // after it, so references must work in both directions.
  auto scene = LoadSceneFromJson("T", R"({"objects": [
    {"name": "Screen", "components": [{"type": "SpriteGame", "targets": ["Slot"], "InteractiveObjectsParent": "Items"}]},
    {"name": "Slot", "components": [{"type": "TargetObject", "ID": 4, "Group": 2, "Capacity": 3}],
     "children": [{"name": "Container"}]},
    {"name": "Items", "children": [{"name": "Card", "size": [100, 100], "components": [
      {"type": "InteractiveObject", "ID": 4, "Group": 2, "spriteGame": "Screen", "BlockDifferentIDS": false,
       "BlockDifferentGroups": false, "AllowDragging": false, "AllowRemoving": false, "AllowRandomPlacement": false,
       "SnapDistance": 1.5, "SmoothSnap": false, "SmoothSnapDelay": 250}]}]}]})",
                                  "scenes/T.json");
  auto* game = scene->Root(0)->GetComponent<SpriteGame>();
  auto* slot = scene->Root(1)->GetComponent<TargetObject>();
  auto* item = scene->Root(2)->Find("Card")->GetComponent<InteractiveObject>();
  ASSERT_EQ(game->targets.size(), 1u);
  // Compares addresses: the name in the file must lead to this very component and not to a copy.
  EXPECT_EQ(game->targets[0].get(), slot);
  EXPECT_EQ(slot->ID, 4);
  EXPECT_EQ(slot->Group, 2);
  EXPECT_EQ(slot->Capacity, 3);
  EXPECT_EQ(item->spriteGame.get(), game);
  EXPECT_EQ(item->ID, 4);
  EXPECT_EQ(item->Group, 2);
  EXPECT_FALSE(item->BlockDifferentIDS || item->BlockDifferentGroups || item->AllowDragging ||
               item->AllowRemoving || item->AllowRandomPlacement || item->SmoothSnap);
  EXPECT_FLOAT_EQ(item->SnapDistance, 1.5f);
  EXPECT_EQ(item->SmoothSnapDelay, 250);
}

}  // namespace
}  // namespace brivo
