// More than one child: separate progress files, the first child's file where and as it
// always was, the pictures on the home screen only with two children or more.
#include <filesystem>

#include "core/child_profiles.h"
#include "screen_fixture.h"
#include "platform/widgets.h"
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
    SceneObject* row = SceneManager::Get().Find("Canvas/ProfileRow");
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
  SceneObject* second = SceneManager::Get().Find("Canvas/ProfileRow/Row1/Child2/Picture");
  ASSERT_NE(second, nullptr);
  second->GetComponent<Button>()->Click();
  EXPECT_EQ(ChildProfiles::Active(), 2);
  EXPECT_EQ(manager_->ProgressPath(), dir_.string() + "/profiles/2/completed.xml");
}

TEST_F(ProfilesTest, TheCornerNamesAChildAndHomeShowsTheName) {
  ChildProfiles::Add(3);
  Open("ParentCorner", "no_popup");
  Step();
  SceneObject* field = SceneManager::Get().Find("Canvas/Profiles/Row1/Child2/Name");
  ASSERT_NE(field, nullptr);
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
  SceneObject* shown = SceneManager::Get().Find("Canvas/ProfileRow/Row1/Child2/Name");
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->GetComponent<Text>()->text, "Rita");
}

}  // namespace
}  // namespace brivo
