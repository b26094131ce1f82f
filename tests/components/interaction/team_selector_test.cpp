/*
 * Checks that a component paints one widget of its object with the colour of a material file whose
 * name carries the team number. The fixture writes such files to a temporary folder and makes it
 * the only resource root, so the colours can come from nowhere else. Two tests build objects in
 * code, set the selector's fields before the first frame, step the loop and compare widget
 * colours. The last reads the same fields from scene JSON and needs no frame.
 */
#include "components/interaction/team_selector.h"

#include <gtest/gtest.h>

#include "interaction_fixture.h"
#include "engine/resources.h"
#include "engine/widgets.h"

namespace brivo {
namespace {

using Fields = TeamSelector::Fields;

class TeamTest : public test::InteractionTest {
 protected:
  void SetUp() override {
    InteractionTest::SetUp();
    root_.Write("color_team_1.json", R"({"color": [1, 0, 0, 0.5]})");
    root_.Write("color_team_12.json", R"({"color": [0, 0.5, 1]})");
    root_.Write("color_team_4.png", "a picture, not a material");
    Resources::SetRoots({root_.str()});
  }

  test::TempRoot root_;
};

TEST_F(TeamTest, PaintsTheChosenWidgetWithTheTeamsMaterialColour) {
  const Color image_before{0.2f, 0.3f, 0.4f, 1}, text_before{0.1f, 0.1f, 0.1f, 1};
  struct Case {
    int team;
    int field;
    Color image, text;
  } cases[] = {
      {1, 1, image_before, {1, 0, 0, 0.5f}},    // text only; the image keeps its colour
      {1, 0, {1, 0, 0, 0.5f}, text_before},     // image only
      {12, 1, image_before, {0, 0.5f, 1, 1}},   // decimal, no leading zeros; alpha defaults to 1
      {1, 2, image_before, text_before},        // neither field: untouched
      {3, 0, image_before, text_before},        // no such material
      {4, 0, image_before, text_before},        // a picture under that name is not a material
  };
  for (auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "team " << c.team << " field " << c.field);
    SceneObject* o = Root("Element");
    o->AddComponent<Image>()->color = image_before;
    o->AddComponent<Text>()->color = text_before;
    auto* sel = o->AddComponent<TeamSelector>();
    sel->TeamNumber = c.team;
    // The cast lets the table pass 2, for which both widgets must keep their colours.
    sel->FieldToChange = static_cast<Fields>(c.field);
    Step();
    EXPECT_EQ(o->GetComponent<Image>()->color, c.image);
    EXPECT_EQ(o->GetComponent<Text>()->color, c.text);
  }
}

TEST_F(TeamTest, ActsOnlyAtTheFirstFrameAndNeedsNoWidget) {
  SceneObject* bare = Root("Bare");
  // Team 1 has a material, so this step gets as far as looking for a widget and must cope with
  // finding none.
  bare->AddComponent<TeamSelector>()->TeamNumber = 1;
  SceneObject* o = Root("Element");
  auto* text = o->AddComponent<Text>();
  auto* sel = o->AddComponent<TeamSelector>();
  sel->TeamNumber = 1;
  sel->FieldToChange = Fields::Text;
  Step();
  EXPECT_EQ(text->color, (Color{1, 0, 0, 0.5f}));
  // A colour set by hand after the first frame would be lost if the selector painted again; three
  // more frames must leave it.
  text->color = {0, 1, 0, 1};
  Step(3);
  EXPECT_EQ(text->color, (Color{0, 1, 0, 1}));
}

TEST_F(TeamTest, SceneFileSetsTeamAndField) {
  auto scene = LoadSceneFromJson("T", R"({"objects": [{"name": "E", "components": [
    {"type": "Text"}, {"type": "TeamSelector", "TeamNumber": 12, "FieldToChange": 1}]}]})", "scenes/T.json");
  auto* sel = scene->Root(0)->GetComponent<TeamSelector>();
  EXPECT_EQ(sel->TeamNumber, 12);
  // Ties the number 1 in scene files to the enum value, so renumbering the enum would break saved
  // scenes.
  EXPECT_EQ(sel->FieldToChange, Fields::Text);
}

}  // namespace
}  // namespace brivo
