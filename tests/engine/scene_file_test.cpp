/*
 * Scenes written as inline JSON go through the loader, and the tests check either the object tree
 * that comes out or the text of the error thrown instead. The loader finds component classes by
 * name in the registry, so a class must be registered before a scene that uses it is loaded. The
 * fixture turns a SceneLoadError into a string, so that a whole table of bad files can be searched
 * for the expected words.
 */
#include <gtest/gtest.h>

#include "engine/binding.h"
#include "engine/registry.h"
#include "engine/scene_manager.h"
#include "engine/widgets.h"
#include "test_support.h"

namespace brivo {
namespace {

// Has a field of each kind the tests set, a number, a component reference and an object reference,
// and operations with and without a whole-number argument.
class Counter : public ComponentOf<Counter> {
 public:
  static constexpr const char* kTypeName = "Counter";
  template <class B>
  static void Describe(B& b) {
    // The order of these fields shows in the loader's message for an unknown field, which a test
    // below expects as "Step, Label, Other".
    b.Field("Step", &Counter::step)
        .Field("Label", &Counter::label)
        .Field("Other", &Counter::other)
        .Op("Bump", &Counter::Bump)
        .Op("Add", &Counter::Add);
  }
  int step = 1;
  int value = 0;
  Ref<Text> label;
  Ref<SceneObject> other;
  void Bump() { value += step; }
  void Add(int n) { value += n; }
};

// A class that counts how often it is described, and whose last field comes from AddField.
class Described : public ComponentOf<Described> {
 public:
  static constexpr const char* kTypeName = "Described";
  static inline int described = 0;
  template <class B>
  static void Describe(B& b) {
    described++;
    b.Field("A", &Described::a).Field("B", &Described::b);
  }
  // c is left out of Describe so that a test can add it from outside.
  int a = 0, b = 0, c = 0;
};

class SceneFileTest : public test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Registry::Get().Register<Counter>("");
  }
  std::unique_ptr<Scene> Load(const std::string& json) {
    return LoadSceneFromJson("T", json, "scenes/T.json");
  }
  // A scene that loads gives a text that matches no expected error, so a bad file that is accepted
  // fails its check. Exceptions of other types pass through.
  std::string ErrorOf(const std::string& json) {
    try {
      Load(json);
    } catch (const SceneLoadError& e) {
      return e.what();
    }
    return "(loaded)";
  }
};

// Both tiles come from one prefab, and "set" changes only T1's label, so T2 keeps the "?". The
// Counter names its Text by a full path from the root and T2 by its bare name.
TEST_F(SceneFileTest, BuildsTreePrefabsReferencesAndBindings) {
  auto scene = Load(R"({
    "prefabs": {"Tile": {"name": "Tile", "size": [100, 50],
                 "components": [{"type": "Image", "Color": "#FF000080"}],
                 "children": [{"name": "Label", "components": [{"type": "Text", "Text": "?"}]}]}},
    "objects": [
      {"name": "Canvas", "pos": [960, 540], "children": [
        {"prefab": "Tile", "name": "T1", "pos": [-100, 0], "set": {"Label:Text.Text": "1"}},
        {"prefab": "Tile", "name": "T2", "pos": [100, 0], "rot": 90, "scale": [2, 2]},
        {"name": "Logic", "components": [{"type": "Counter", "Step": 3, "Label": "Canvas/T1/Label", "Other": "T2"}]},
        {"name": "Btn", "size": [10, 10], "components": [{"type": "Button",
          "OnClick": [{"target": "Logic", "call": "Counter.Bump"}, {"target": "Logic", "call": "Counter.Add", "arg": 10}]}]}
      ]}]})");
  SceneObject* canvas = scene->Root(0);
  ASSERT_EQ(canvas->ChildCount(), 4u);
  EXPECT_EQ(canvas->Find("T1/Label")->GetComponent<Text>()->text, "1");
  EXPECT_EQ(canvas->Find("T2/Label")->GetComponent<Text>()->text, "?");
  EXPECT_FLOAT_EQ(canvas->Find("T1")->GetComponent<Image>()->color.a, 128 / 255.0f);
  // T2 lies 100 to the right of its parent at 960; its own turn and scale do not move it.
  EXPECT_FLOAT_EQ(canvas->Find("T2")->position().x, 1060);
  EXPECT_FLOAT_EQ(canvas->Find("T2")->localScale.x, 2);
  auto* counter = canvas->Find("Logic")->GetComponent<Counter>();
  EXPECT_EQ(counter->label.get(), canvas->Find("T1/Label")->GetComponent<Text>());
  EXPECT_EQ(counter->other.get(), canvas->Find("T2"));
  // Both listed calls run: Bump adds the Step of 3 and Add its argument 10, so 0 becomes 13.
  canvas->Find("Btn")->GetComponent<Button>()->Click();
  EXPECT_EQ(counter->value, 13);
}

// Classes are described when first looked up, once, with the fields in the order they were
// declared (a field added from outside after its own), and a scene sets them all.
TEST_F(SceneFileTest, ClassesAreDescribedOnceWhenFirstLookedUp) {
  Described::described = 0;
  Registry::Get().Register<Described>("");
  EXPECT_EQ(Described::described, 0) << "a start-up must not describe every class";
  // Must come before the scene is loaded, or C would be an unknown field there.
  Registry::Get().AddField<Described>("Described", "C", &Described::c);
  auto scene = Load(R"({"objects": [{"name": "X", "components": [{"type": "Described", "A": 1, "B": 2, "C": 3}]}]})");
  auto* d = scene->Root(0)->GetComponent<Described>();
  ASSERT_TRUE(d);
  EXPECT_EQ(std::vector<int>({d->a, d->b, d->c}), std::vector<int>({1, 2, 3}));
  const ComponentInfo* info = Registry::Get().Find("Described");
  ASSERT_TRUE(info);
  EXPECT_EQ(info->FieldNames(), std::vector<std::string>({"A", "B", "C"}));
  EXPECT_EQ(Described::described, 1);
}

TEST_F(SceneFileTest, RefusesBadFilesNamingFilePathAndExpectation) {
  // expect may stand anywhere in the message. Positions in a path count from 0:
  // /objects/0/components/1/OnClick/0/call is the first call of the second component. For the JSON
  // that breaks off, only the file name is checked, not the parser's wording.
  struct Case {
    const char* json;
    const char* expect;
  } cases[] = {
      {R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})",
       "scenes/T.json: /objects/0/components/0/type: unknown component type 'Nope'"},
      {R"({"objects": [{"name": "A", "components": [{"type": "Counter", "Stp": 1}]}]})",
       "/objects/0/components/0/Stp: unknown field 'Stp' of Counter (expected one of Step, Label, Other)"},
      {R"({"objects": [{"name": "A", "components": [{"type": "Counter", "Step": "x"}]}]})",
       "/objects/0/components/0/Step: expected a number"},
      {R"({"objects": [{"name": "A", "components": [{"type": "Counter", "Other": "Missing/Path"}]}]})",
       "/objects/0/components/0/Other: no object at path 'Missing/Path'"},
      {R"({"objects": [{"name": "A", "components": [{"type": "Counter", "Label": "A"}]}]})",
       "object 'A' has no Text component"},
      {R"({"objects": [{"name": "A", "components": [{"type": "Image", "Sprite": "No/Such/Key"}]}]})",
       "/objects/0/components/0/Sprite: unknown resource key 'No/Such/Key'"},
      {R"({"objects": [{"name": "A", "components": [{"type": "Button", "OnClick": [{"target": "A", "call": "Counter.Bump"}]}]}]})",
       "object 'A' has no component of class Counter"},
      {R"({"objects": [{"name": "A", "components": [{"type": "Counter"}, {"type": "Button", "OnClick": [{"target": "A", "call": "Counter.Jump"}]}]}]})",
       "/objects/0/components/1/OnClick/0/call: class Counter has no operation 'Jump'"},
      {R"({"objects": [{"name": "A", "components": [{"type": "Counter"}, {"type": "Button", "OnClick": [{"target": "A", "call": "Counter.Add"}]}]}]})",
       "Counter.Add needs a whole-number \"arg\""},
      {R"({"objects": [{"name": "A", "colour": 1}]})", "/objects/0/colour: unknown key 'colour'"},
      {R"({"objects": [{"prefab": "Ghost"}]})", "/objects/0/prefab: unknown prefab 'Ghost'"},
      {R"({"objects": [)", "scenes/T.json:"},
  };
  for (auto& c : cases) EXPECT_NE(ErrorOf(c.json).find(c.expect), std::string::npos) << ErrorOf(c.json);
}

}  // namespace
}  // namespace brivo
