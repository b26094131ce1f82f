/*
 * Keeps the list of children and the chosen one in a single record per engine context. Load
 * replaces that record from disk and Tidy repairs it; the methods that change it edit it in place
 * and then save the whole list. A failed save is only logged, so the change still holds in memory.
 * Choose records the choice alone, while SwitchTo also loads that child's progress into the
 * running game manager.
 */
#include "core/child_profiles.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "core/home_game_manager.h"
#include "core/progress_aside.h"
#include "platform/engine_context.h"
#include "platform/files.h"
#include "platform/log.h"

namespace brivo {
namespace {

// The list as read at the start of a run: one per engine context.
struct ProfilesList {
  ChildProfilesData data;
};
ChildProfilesData& Data() { return EngineContext::Current().Service<ProfilesList>().data; }

std::string ListPath() { return files::DataFolder() + "/profiles.xml"; }

// A list read from a file written by hand or cut short: numbers 1 to 4, each once, the
// first child present, and a chosen child that exists.
void Tidy(ChildProfilesData& d) {
  std::vector<ChildProfile> kept;
  for (const ChildProfile& p : d.Profiles) {
    if (p.Number < 1 || p.Number > ChildProfiles::MAX_PROFILES) continue;
    // The first entry with a number wins. Numbers 3, 3, 7 with 7 chosen end as children 1 and 3
    // with child 1 chosen.
    if (std::any_of(kept.begin(), kept.end(), [&](const ChildProfile& k) { return k.Number == p.Number; })) continue;
    ChildProfile c = p;
    // The child's own number is a valid fallback, since 1 to 4 lies within the picture range of 1
    // to 8.
    if (c.Picture < 1 || c.Picture > ChildProfiles::PICTURES) c.Picture = c.Number;
    kept.push_back(c);
  }
  if (std::none_of(kept.begin(), kept.end(), [](const ChildProfile& k) { return k.Number == 1; }))
    kept.insert(kept.begin(), ChildProfile{});
  std::sort(kept.begin(), kept.end(), [](const ChildProfile& a, const ChildProfile& b) { return a.Number < b.Number; });
  d.Profiles = std::move(kept);
  if (std::none_of(d.Profiles.begin(), d.Profiles.end(), [&](const ChildProfile& k) { return k.Number == d.Active; }))
    d.Active = 1;
}

}  // namespace

void ChildProfiles::Load() {
  ChildProfilesData& data = Data();
  // Starting from the defaults drops an earlier list when the data folder has no profiles file.
  data = ChildProfilesData{};
  if (files::Exists(ListPath())) data = ChildProfilesData::loadXml(ListPath());
  Tidy(data);
}

const ChildProfilesData& ChildProfiles::Get() { return Data(); }

std::string ChildProfiles::ProgressFile(int number) {
  if (number <= 1) return "completed.xml";
  return "profiles/" + std::to_string(number) + "/completed.xml";
}

std::string ChildProfiles::ProgressPath(int number) {
  std::string path = files::DataFolder() + "/" + ProgressFile(number);
  if (number > 1) {
    // The error code overload keeps a failed folder creation from throwing; the path is returned
    // either way.
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  }
  return path;
}

// The pointer leads into the list itself, so do not keep it across Load, Add or Remove.
const ChildProfile* ChildProfiles::Find(int number) {
  for (const ChildProfile& p : Data().Profiles)
    if (p.Number == number) return &p;
  return nullptr;
}

void ChildProfiles::Save() {
  try {
    Data().saveXml(ListPath());
  } catch (const std::exception& e) {
    Log::Info("Profiles could not be saved: ", e.what());
  }
}

int ChildProfiles::Add(int picture) {
  // Child 1 is always in the list, so the search starts at 2 and takes the lowest gap: with 1, 2
  // and 4 present, the new child is 3.
  for (int n = 2; n <= MAX_PROFILES; n++) {
    if (Find(n)) continue;
    ChildProfile p;
    p.Number = n;
    p.Picture = std::clamp(picture, 1, PICTURES);
    ChildProfilesData& data = Data();
    data.Profiles.push_back(p);
    Tidy(data);
    Save();
    Log::Info("Profile added: ", n);
    return n;
  }
  return 0;
}

bool ChildProfiles::Remove(int number) {
  if (number <= 1 || !Find(number)) return false;
  // Add may later give this number, and with it the same progress path, to another child, so the
  // old progress is moved away first.
  std::string aside = MoveProgressAside(ProgressPath(number));
  ChildProfilesData& data = Data();
  data.Profiles.erase(std::remove_if(data.Profiles.begin(), data.Profiles.end(),
                                     [&](const ChildProfile& p) { return p.Number == number; }),
                      data.Profiles.end());
  bool was_active = data.Active == number;
  // Set before Save, so that the written list does not name a removed child as the chosen one.
  if (was_active) data.Active = 1;
  Save();
  Log::Info("Profile removed: ", number, "  progress kept as ", aside.empty() ? "(none)" : aside);
  if (was_active) SwitchTo(1);
  return true;
}

bool ChildProfiles::SetPicture(int number, int picture) {
  for (ChildProfile& p : Data().Profiles)
    if (p.Number == number) {
      p.Picture = std::clamp(picture, 1, PICTURES);
      Save();
      return true;
    }
  return false;
}

bool ChildProfiles::SetName(int number, const std::string& name) {
  for (ChildProfile& p : Data().Profiles)
    if (p.Number == number) {
      // An unchanged name counts as success without writing the file.
      if (p.Name == name) return true;
      p.Name = name;
      Save();
      return true;
    }
  return false;
}

bool ChildProfiles::Choose(int number) {
  if (!Find(number)) return false;
  Data().Active = number;
  Save();
  Log::Info("Profile chosen: ", number);
  return true;
}

bool ChildProfiles::SwitchTo(int number) {
  if (!Choose(number)) return false;
  // Choose has already changed the active child when the manager is asked for its path. Without a
  // manager only the stored choice changes, and the call still succeeds.
  if (HomeGameManager* m = HomeGameManager::instance()) {
    files::RemoveLeftoverTemps(m->ProgressPath());
    m->CompletedGames = LoadProgress(m->ProgressPath());
  }
  return true;
}

}  // namespace brivo
