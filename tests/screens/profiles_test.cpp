// More than one child: separate progress files, the first child's file where and as it
// always was, the pictures on the home screen only with two children or more.
#include <filesystem>

#include "core/child_profiles.h"
#include "screen_fixture.h"
#include "engine/widgets.h"
#include "screens/profile_chooser.h"

namespace brivo {
namespace {

class ProfilesTest : public test::ScreenTest {
 protected:
  std::string Golden() {
    return files::ReadAll(std::string(BRIVO_SOURCE_DIR) + "/tests/content/golden/completed_fresh.xml").value_or("?");
  }
  std::string Data(const std::string& rel) { return files::ReadAll(dir_.string() + "/" + rel).value_or("(none)"); }
  void EndGame(int recording, int game) {
    manager_->Active_game_OnGameSelected(recording, game);
    manager_->Active_game_OnGameTerminated(true);
  }
};

TEST_F(ProfilesTest, EachChildHasItsOwnFileAndTheFirstKeepsTodaysOne) {
  EXPECT_EQ(Data("completed.xml"), Golden());  // first run, one child: as always
  EXPECT_FALSE(files::Exists(dir_.string() + "/profiles.xml"));

  ASSERT_EQ(ChildProfiles::Add(2), 2);
  ASSERT_TRUE(ChildProfiles::SwitchTo(2));
  EXPECT_EQ(manager_->ProgressPath(), dir_.string() + "/profiles/2/completed.xml");
  EXPECT_EQ(Data("profiles/2/completed.xml"), Golden());  // same layout, fresh
  EndGame(7, 2);  // recording 7 is emission week 8
  EXPECT_TRUE(IsGameCompleted(manager_->CompletedGames, 8, 2));
  EXPECT_EQ(Data("completed.xml"), Golden());  // the first child's stars are untouched

  ASSERT_TRUE(ChildProfiles::SwitchTo(1));
  EXPECT_FALSE(IsGameCompleted(manager_->CompletedGames, 8, 2));
  EndGame(1, 1);
  // The same record written the same way: byte for byte what one child's app writes.
  CompletedGamesData expect;
  MarkGame(expect, 1, 1);
  std::string path = dir_.string() + "/expected.xml";
  expect.saveXml(path);
  EXPECT_EQ(Data("completed.xml"), files::ReadAll(path).value());
  CompletedGamesData second;
  MarkGame(second, 8, 2);
  second.saveXml(path);
  EXPECT_EQ(Data("profiles/2/completed.xml"), files::ReadAll(path).value());
}

TEST_F(ProfilesTest, ChoiceAndListSurviveARestartAndRemovalKeepsTheFileAside) {
  ChildProfiles::Add(5);
  ChildProfiles::Add(6);
  ChildProfiles::SwitchTo(3);
  EndGame(1, 3);
  std::string third = Data("profiles/3/completed.xml");
  ChildProfiles::Load();  // as the next start reads it
  EXPECT_EQ(ChildProfiles::Active(), 3);
  ASSERT_EQ(ChildProfiles::Get().Profiles.size(), 3u);
  EXPECT_EQ(ChildProfiles::Find(3)->Picture, 6);

  EXPECT_FALSE(ChildProfiles::Remove(1));  // the first child always stays
  EXPECT_TRUE(ChildProfiles::Remove(3));
  EXPECT_EQ(ChildProfiles::Active(), 1);  // the chosen child went: back to the first
  EXPECT_EQ(manager_->ProgressPath(), dir_.string() + "/completed.xml");
  EXPECT_EQ(Data("profiles/3/completed.xml.old-1"), third);
  EXPECT_EQ(ChildProfiles::Add(1), 3);  // the number is free again, with a fresh file
  ChildProfiles::SwitchTo(3);
  EXPECT_FALSE(IsGameCompleted(manager_->CompletedGames, 1, 3));
  EXPECT_EQ(ChildProfiles::Add(1), 4);
  EXPECT_EQ(ChildProfiles::Add(1), 0);  // four at most
}

TEST_F(ProfilesTest, HomeShowsPicturesOnlyWithMoreThanOneChild) {
  auto pictures = [&] {
    SceneObject* row = engine_.scenes.Find("Canvas/ProfileRow");
    int n = 0;
    for (auto* img : row->GetComponentsInChildren<Image>())
      if (!img->object().destroy_pending() && img->object().name() == "Picture") n++;
    return n;
  };
  Open("HomeScreen", "no_popup");
  Step();
  EXPECT_EQ(pictures(), 0);
  ChildProfiles::Add(4);
  Open("HomeScreen", "no_popup");
  Step();
  EXPECT_EQ(pictures(), 2);
  // The child touches its picture: its progress is the one in use.
  SceneObject* second = engine_.scenes.Find("Canvas/ProfileRow/Row1/Child2/Picture");
  ASSERT_NE(second, nullptr);
  second->GetComponent<Button>()->Click();
  EXPECT_EQ(ChildProfiles::Active(), 2);
  EXPECT_EQ(manager_->ProgressPath(), dir_.string() + "/profiles/2/completed.xml");
}

TEST_F(ProfilesTest, TheCornerNamesAChildAndHomeShowsTheName) {
  ChildProfiles::Add(3);
  ChildProfiles::SwitchTo(2);  // the corner edits the chosen child
  Open("ParentCorner", "no_popup");
  Step();
  SceneObject* field = engine_.scenes.Find("Canvas/Profiles/Row1/Details/Name");
  ASSERT_NE(field, nullptr);
  // The field says what it is for, beside it.
  EXPECT_EQ(engine_.scenes.Find("Canvas/Profiles/Row1/Details/NameLabel")->GetComponent<Text>()->text, "NOME");
  auto* input = field->GetComponent<TextInput>();
  input->OnPointerDown({});
  input->Type("Rita");
  Step();
  EXPECT_EQ(ChildProfiles::Find(2)->Name, "");  // still typing
  TextInput::ClearFocus();
  Step();
  ChildProfiles::Load();
  EXPECT_EQ(ChildProfiles::Find(2)->Name, "Rita");
  Open("HomeScreen", "no_popup");
  Step();
  SceneObject* shown = engine_.scenes.Find("Canvas/ProfileRow/Row1/Child2/Name");
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->GetComponent<Text>()->text, "Rita");
}

// Removing a child names her and her stars first; the undo brings her back with them.
TEST_F(ProfilesTest, RemovingAChildAsksNamingHerStarsAndTheUndoBringsThemBack) {
  ASSERT_EQ(ChildProfiles::Add(4), 2);
  ChildProfiles::SetName(2, "Ana");
  ChildProfiles::SwitchTo(2);
  EndGame(1, 1);
  EndGame(1, 2);
  std::string hers = Data("profiles/2/completed.xml");
  Step();  // the scene the ended games asked for
  Open("ParentCorner", "no_popup");
  Step();
  // The chooser builds a fresh row each time it changes.
  auto row = [this] {
    for (int r = 9; r >= 1; r--)
      if (SceneObject* o = engine_.scenes.Find("Canvas/Profiles/Row" + std::to_string(r))) return o;
    return static_cast<SceneObject*>(nullptr);
  };
  auto tap = [this, row](const std::string& path) {
    SceneObject* o = path.rfind("Details", 0) == 0 ? row()->Find(path) : engine_.scenes.Find(path);
    if (!o) throw std::runtime_error("missing " + path);
    o->GetComponent<Button>()->Click();
    Step();
  };
  tap("Details/ButtonRemove");
  auto* sentence = engine_.scenes.Find("RemoveConfirmation/Sentence")->GetComponent<Text>();
  EXPECT_EQ(sentence->text, "APAGAR Ana E AS SUAS 2 ESTRELAS?");
  tap("RemoveConfirmation/ButtonNo");
  ASSERT_NE(ChildProfiles::Find(2), nullptr);
  tap("Details/ButtonRemove");
  tap("RemoveConfirmation/ButtonYes");
  EXPECT_EQ(ChildProfiles::Find(2), nullptr);
  EXPECT_FALSE(files::Exists(dir_.string() + "/profiles/2/completed.xml"));  // kept aside, as before
  tap("UndoStrip/ButtonUndo");
  ASSERT_NE(ChildProfiles::Find(2), nullptr);
  EXPECT_EQ(ChildProfiles::Find(2)->Name, "Ana");
  EXPECT_EQ(Data("profiles/2/completed.xml"), hers);
  EXPECT_EQ(ChildProfiles::Active(), 2);  // chosen again, as she was
  EXPECT_TRUE(IsGameCompleted(manager_->CompletedGames, 1, 2));
  EXPECT_NE(row()->Find("Child2"), nullptr);  // shown again
}

// A hand-edited or damaged list: names are cut to what the name field takes (whole
// characters), and the temp file of a save that was cut short does not stay.
TEST_F(ProfilesTest, ADamagedListKeepsNamesToTheFieldsLengthAndLosesLeftoverTemps) {
  std::string huge(100'000, 'A');
  files::WriteAtomic(dir_.string() + "/profiles.xml",
                     "<?xml version=\"1.0\"?><ChildProfilesData><Active>1</Active><Profiles>"
                     "<ChildProfile><Number>1</Number><Picture>1</Picture><Name>" + huge + "</Name></ChildProfile>"
                     "<ChildProfile><Number>2</Number><Picture>2</Picture><Name>Conceição Maria</Name></ChildProfile>"
                     "</Profiles></ChildProfilesData>");
  std::string temp = dir_.string() + "/profiles.xml.tmp-4242-0";
  files::WriteAtomic(temp, "<ChildProfilesData><Act");
  ChildProfiles::Load();
  EXPECT_FALSE(files::Exists(temp));
  EXPECT_EQ(ChildProfiles::Find(1)->Name, std::string(ChildProfiles::NAME_LENGTH, 'A'));
  EXPECT_EQ(ChildProfiles::Find(2)->Name, "Conceição Ma");  // twelve characters, not bytes
  ChildProfiles::SetName(2, huge);
  EXPECT_EQ(ChildProfiles::Find(2)->Name.size(), static_cast<size_t>(ChildProfiles::NAME_LENGTH));
}

}  // namespace
}  // namespace brivo
