/*
 * Draws a row of child pictures from ChildProfiles and turns touches into changes there. Rebuild
 * is the single way the row is drawn: choosing, adding, removing, restoring or changing a picture
 * alters the profiles first and then rebuilds, so nothing on screen is patched in place. With
 * Editable set, the active child also gets a name field, which Update polls through names_. The
 * flag behind alive_ lets an undo that fires late tell whether the chooser still exists.
 */
#include "screens/profile_chooser.h"

#include "components/ui_build.h"
#include "core/child_profiles.h"
#include "core/completed_games_data.h"
#include "core/home_game_manager.h"
#include "screens/corner_confirm.h"
#include "engine/engine_context.h"

namespace brivo {
namespace {
constexpr float kControl = 88;  // a finger on a 10-inch tablet
}  // namespace

void ProfileChooser::Start() { Rebuild(); }

namespace {
// The next picture nobody has yet.
int FreePicture() {
  // Pictures count from 1. Once each is taken, the new child shares picture 1.
  for (int c = 1; c <= ChildProfiles::PICTURES; c++) {
    bool used = false;
    for (auto& p : ChildProfiles::Get().Profiles) used = used || p.Picture == c;
    if (!used) return c;
  }
  return 1;
}
}  // namespace

void ProfileChooser::Rebuild() {
  // A fresh container each time: the old one goes at the end of the frame.
  if (SceneObject* old = object().Find("Row" + std::to_string(built_))) engine().scenes.Destroy(old);
  const auto& profiles = ChildProfiles::Get().Profiles;
  // The old row lives until the frame ends, so the new one needs a different name: after Row3
  // comes Row4, and the next Find hits the right one.
  SceneObject* row = object().CreateChild("Row" + std::to_string(++built_));
  // Update must not go on saving text from the fields of the row being dropped.
  names_.clear();
  if (!Editable && profiles.size() < 2) return;  // one child: the home screen stays as it was

  // The corner: a row of pictures to choose from and, above them, what the chosen child
  // can change (name, picture, removal), each control finger-sized.
  float step = PictureSize + (Editable ? 24 : 40);
  // At the default size of 150 the corner's step is 174, so the third child sits at x = 348.
  for (size_t i = 0; i < profiles.size(); i++) AddChild(row, profiles[i], step * static_cast<float>(i));
  if (Editable && profiles.size() < static_cast<size_t>(ChildProfiles::MAX_PROFILES)) {
    float x = step * static_cast<float>(profiles.size());
    ui::LabelButton(row, "ButtonAdd", {x, 0}, {PictureSize, PictureSize}, "+",
                    [this] {
                      ChildProfiles::Add(FreePicture());
                      Rebuild();
                      if (on_change) on_change();
                    },
                    80);
  }
}

void ProfileChooser::AddChild(SceneObject* row, const ChildProfile& p, float x) {
  // The callbacks keep the number, not the profile, since the list can change before a touch.
  int n = p.Number;
  bool active = n == ChildProfiles::Active();
  SceneObject* slot = ui::Box(row, "Child" + std::to_string(n), {x, 0}, {PictureSize, PictureSize});
  if (active) {
    SceneObject* ring = ui::Box(slot, "Chosen", {0, 0}, {PictureSize + 20, PictureSize + 20});
    ui::AddImage(ring, "UI/ring", Color{1, 0.8f, 0.1f, 1});
  }
  SceneObject* pic = ui::Box(slot, "Picture", {0, 0}, {PictureSize, PictureSize});
  ui::AddImage(pic, "Profiles/picture_" + std::to_string(p.Picture), Color{1, 1, 1, active ? 1.0f : 0.6f});
  ui::AddButton(pic, [this, n] { Choose(n); });
  if (!Editable) {
    if (!p.Name.empty())
      ui::AddText(ui::Box(slot, "Name", {0, -PictureSize / 2 - 28}, {PictureSize + 40, 40}), p.Name, 28);
    return;
  }
  if (active) AddDetails(row, p);
}

void ProfileChooser::AddDetails(SceneObject* row, const ChildProfile& p) {
  const int n = p.Number;
  // The chosen child's details, in a row above the pictures.
  float y = PictureSize / 2 + 16 + kControl / 2;
  SceneObject* details = ui::Box(row, "Details", {0, y}, {0, 0});
  ui::AddText(ui::Box(details, "NameLabel", {-10, 0}, {100, 60}), "NOME", 26, Color{0.23f, 0.16f, 0.13f, 1});
  SceneObject* name = ui::Box(details, "Name", {190, 0}, {260, kControl});
  ui::AddImage(name, "UI/panel", Color{1, 1, 1, 0.95f});
  auto* input = name->AddComponent<TextInput>();
  input->text = p.Name;
  input->fontSize = 30;
  input->characterLimit = ChildProfiles::NAME_LENGTH;
  names_.emplace_back(n, Ref<TextInput>(input));
  // The name field ends at 190 + 130 = 320; a gap of 16 and half a button put this centre at 380,
  // and the remove button's at 484.
  ui::IconButton(details, "ButtonPicture", {190 + 130 + 16 + kControl / 2, 0}, kControl, "UI/Buttons/arrow_right",
                 [this, n] {
                   const ChildProfile* c = ChildProfiles::Find(n);
                   // The last picture wraps round to 1.
                   if (c) ChildProfiles::SetPicture(n, c->Picture % ChildProfiles::PICTURES + 1);
                   Rebuild();
                 });
  // Child 1 gets no remove button, and AskRemove refuses it as well.
  if (n > 1)
    ui::IconButton(details, "ButtonRemove", {190 + 130 + 16 + kControl * 1.5f + 16, 0}, kControl, "UI/Buttons/close",
                   [this, n] { AskRemove(n); });
}

namespace {

int StarsOf(int number) {
  HomeGameManager* m = HomeGameManager::instance();
  // The active child's stars come from the manager's memory when there is one, the others' from
  // their progress file.
  CompletedGamesData data = m && number == ChildProfiles::Active() ? m->CompletedGames : LoadProgress(ChildProfiles::ProgressPath(number));
  int stars = 0;
  for (int e = 1; e <= kProgramTotalWeeks; e++)
    for (int g = 1; g <= kProgramGamesPerWeek; g++) stars += IsGameCompleted(data, e, g);
  return stars;
}

}  // namespace

void ProfileChooser::AskRemove(int number) {
  const ChildProfile* c = ChildProfiles::Find(number);
  if (!c || number <= 1) return;
  // Copied now because the undo still needs it after the profile is gone. An unnamed child 3 with
  // one star reads "A CRIANÇA 3 E A SUA 1 ESTRELA".
  std::string who = c->Name.empty() ? "A CRIANÇA " + std::to_string(number) : c->Name;
  int stars = StarsOf(number);
  std::string what = who + (stars == 1 ? " E A SUA 1 ESTRELA" : " E AS SUAS " + std::to_string(stars) + " ESTRELAS");
  corner_confirm::Ask(engine(), "RemoveConfirmation", "APAGAR " + what + "?", "APAGAR", [this, number, who] {
    std::optional<ChildProfiles::Removed> removed = ChildProfiles::RemoveKeeping(number);
    if (!removed) return;
    Rebuild();
    if (on_change) on_change();
    // The undo holds its own share of the flag. It restores the child in any case, but touches the
    // chooser only while the flag is true.
    auto alive = alive_;
    corner_confirm::OfferUndo(
        engine(), "APAGADO: " + who,
        [this, alive, r = *removed] {
          ChildProfiles::Restore(r);
          if (!*alive) return;
          Rebuild();
          if (on_change) on_change();
        },
        {});
  });
}

void ProfileChooser::OnDestroy() { *alive_ = false; }

void ProfileChooser::Update() {
  for (auto& [n, input] : names_)
    if (input && !input->focused()) ChildProfiles::SetName(n, input->text);
}

void ProfileChooser::Choose(int number) {
  // Touching the active child skips the switch, yet still rebuilds and raises on_change.
  if (number != ChildProfiles::Active()) ChildProfiles::SwitchTo(number);
  Rebuild();
  if (on_change) on_change();
}

}  // namespace brivo
