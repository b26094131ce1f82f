/*
 * Keeps the list of children and the chosen one in memory for each engine context, and writes it
 * to disk after each change. Load fills the list, and Tidy repairs it there and again whenever a
 * child is added or restored. Removing a child moves the progress file aside and returns what
 * Restore needs to undo it. Switching also reloads the live manager's progress, while Choose alone
 * changes only the list.
 */
#include "core/child_profiles.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "core/home_game_manager.h"
#include "core/progress_aside.h"
#include "engine/engine_context.h"
#include "engine/files.h"
#include "engine/log.h"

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
    // Numbers 3, 3 and 7 with 7 chosen end as children 1 and 3 with 1 chosen: the repeat and the 7
    // are dropped, and a default first child is put in.
    if (p.Number < 1 || p.Number > ChildProfiles::MAX_PROFILES) continue;
    if (std::any_of(kept.begin(), kept.end(), [&](const ChildProfile& k) { return k.Number == p.Number; })) continue;
    ChildProfile c = p;
    // Child 3 with picture 12 gets picture 3; a child's number is at most 4, so it is also a valid
    // picture.
    if (c.Picture < 1 || c.Picture > ChildProfiles::PICTURES) c.Picture = c.Number;
    c.Name = ChildProfiles::ClampName(c.Name);
    kept.push_back(c);
  }
  if (std::none_of(kept.begin(), kept.end(), [](const ChildProfile& k) { return k.Number == 1; }))
    kept.insert(kept.begin(), ChildProfile{});
  // Add and Restore append at the end, so this puts a new child 2 back in front of child 3.
  std::sort(kept.begin(), kept.end(), [](const ChildProfile& a, const ChildProfile& b) { return a.Number < b.Number; });
  d.Profiles = std::move(kept);
  if (std::none_of(d.Profiles.begin(), d.Profiles.end(), [&](const ChildProfile& k) { return k.Number == d.Active; }))
    d.Active = 1;
}

}  // namespace

std::string ChildProfiles::ClampName(const std::string& name) {
  // Whole UTF-8 characters only; a control character ends the name.
  size_t i = 0;
  for (int chars = 0; i < name.size() && chars < NAME_LENGTH; chars++) {
    auto b = static_cast<unsigned char>(name[i]);
    if (b < 0x20 || b == 0x7f) break;
    // The lead byte gives the length: 0xc3 shifted right by 5 is 6, so two bytes. A stray
    // continuation byte gives 0 and ends the name.
    size_t len = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xe ? 3 : (b >> 3) == 0x1e ? 4 : 0;
    if (len == 0 || i + len > name.size()) break;
    bool whole = true;
    for (size_t k = 1; k < len; k++) whole = whole && (static_cast<unsigned char>(name[i + k]) & 0xc0) == 0x80;
    if (!whole) break;
    i += len;
  }
  return name.substr(0, i);
}

void ChildProfiles::Load() {
  // A save cut short by a crash leaves its temp file; it is of no use to anyone.
  if (int n = files::RemoveLeftoverTemps(ListPath())) Log::Info("Profiles: leftover temp files removed: ", n);
  ChildProfilesData& data = Data();
  // Starts from the defaults, so a reload without a file does not keep the previous children.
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
    std::error_code ec;
    // With the error code, a folder that cannot be made does not throw; the path is returned
    // either way.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  }
  return path;
}

const ChildProfile* ChildProfiles::Find(int number) {
  for (const ChildProfile& p : Data().Profiles)
    if (p.Number == number) return &p;
  return nullptr;
}

void ChildProfiles::Save() {
  try {
    Data().saveXml(ListPath());
  } catch (const std::exception& e) {
    Log::Warn("Profiles could not be saved: ", e.what());
  }
}

int ChildProfiles::Add(int picture) {
  // Takes the lowest free number: with children 1 and 3 present, the new one is 2.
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

bool ChildProfiles::Remove(int number) { return RemoveKeeping(number).has_value(); }

std::optional<ChildProfiles::Removed> ChildProfiles::RemoveKeeping(int number) {
  const ChildProfile* found = number > 1 ? Find(number) : nullptr;
  if (!found) return std::nullopt;
  // Copied now, because found points into the vector that the erase below changes.
  Removed removed{*found, "", false};
  std::string aside = MoveProgressAside(ProgressPath(number));
  removed.aside = aside;
  ChildProfilesData& data = Data();
  data.Profiles.erase(std::remove_if(data.Profiles.begin(), data.Profiles.end(),
                                     [&](const ChildProfile& p) { return p.Number == number; }),
                      data.Profiles.end());
  bool was_active = data.Active == number;
  // Set before the save, so the stored list does not name a child who is gone.
  if (was_active) data.Active = 1;
  Save();
  Log::Info("Profile removed: ", number, "  progress kept as ", aside.empty() ? "(none)" : aside);
  // The manager still holds the removed child's progress; this replaces it with the first child's.
  if (was_active) SwitchTo(1);
  removed.was_active = was_active;
  return removed;
}

bool ChildProfiles::Restore(const Removed& removed) {
  int n = removed.profile.Number;
  if (n <= 1 || Find(n)) return false;
  std::string path = ProgressPath(n);
  // A progress file already at that path is left as it is. If the rename fails, the child still
  // comes back, without the old progress.
  if (!removed.aside.empty() && !files::Exists(path)) {
    std::string error;
    if (!files::Rename(removed.aside, path, &error))
      Log::Info("Profile ", n, ": progress not brought back: ", error);
  }
  ChildProfilesData& data = Data();
  data.Profiles.push_back(removed.profile);
  Tidy(data);
  Save();
  Log::Info("Profile restored: ", n);
  if (removed.was_active) SwitchTo(n);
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
      std::string clamped = ClampName(name);
      // An unchanged name counts as success but spares the write.
      if (p.Name == clamped) return true;
      p.Name = clamped;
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
  // Choosing comes first, so that the manager's path below is that of the new child. The progress
  // in memory is replaced without being saved here.
  if (!Choose(number)) return false;
  if (HomeGameManager* m = HomeGameManager::instance()) {
    files::RemoveLeftoverTemps(m->ProgressPath());
    m->CompletedGames = LoadProgress(m->ProgressPath());
  }
  return true;
}

}  // namespace brivo
