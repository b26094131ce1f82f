#pragma once
// Up to four children on one device, each with a picture and its own progress file. The
// first child keeps "completed.xml" where it always was; the others have
// "profiles/N/completed.xml" in the same layout. The list and the chosen child live in
// "profiles.xml", which exists only once a grown-up has added a second child.
#include <string>
#include <optional>
#include <tuple>
#include <vector>

#include "content/generic_serializer.h"
#include "content/record.h"

namespace brivo {

struct ChildProfile {
  static constexpr const char* kXmlName = "ChildProfile";
  int Number = 1;   // 1 to 4; names the progress file
  int Picture = 1;  // "Profiles/picture_" + Picture
  std::string Name;  // optional
  static constexpr auto Fields() {
    return std::tuple{record::Field("Number", &ChildProfile::Number), record::Field("Picture", &ChildProfile::Picture),
                      record::Field("Name", &ChildProfile::Name)};
  }
};

struct ChildProfilesData : GenericSerializer<ChildProfilesData> {
  static constexpr const char* kXmlName = "ChildProfilesData";
  int Active = 1;
  std::vector<ChildProfile> Profiles = std::vector<ChildProfile>(1);
  static constexpr auto Fields() {
    return std::tuple{record::Field("Active", &ChildProfilesData::Active),
                      record::Field("Profiles", &ChildProfilesData::Profiles)};
  }
};

class ChildProfiles {
 public:
  static constexpr int MAX_PROFILES = 4;
  static constexpr int PICTURES = 8;
  // Characters of a name: what the corner's name field takes, and what a name read from a
  // file is cut to.
  static constexpr int NAME_LENGTH = 12;
  static std::string ClampName(const std::string& name);

  // Reads "profiles.xml" from the data folder; without one, the single first child.
  static void Load();
  static const ChildProfilesData& Get();
  static int Active() { return Get().Active; }

  // Progress file of child number, relative to the data folder.
  static std::string ProgressFile(int number);
  // Its full path; the child's folder is made when missing.
  static std::string ProgressPath(int number);

  // Adds a child with the next free number and the given picture; 0 when four exist.
  static int Add(int picture);
  // Removes child 2 to 4; its progress file is kept aside. The first child always stays.
  static bool Remove(int number);
  // What Remove took, to give it back: the child as it was and where its progress went.
  struct Removed {
    ChildProfile profile;
    std::string aside;
    bool was_active = false;
  };
  static std::optional<Removed> RemoveKeeping(int number);
  // Puts a removed child back, with her progress, if her number is still free.
  static bool Restore(const Removed& removed);
  static bool SetPicture(int number, int picture);
  static bool SetName(int number, const std::string& name);
  static bool Choose(int number);
  // Chooses the child and gives the manager that child's progress.
  static bool SwitchTo(int number);
  static const ChildProfile* Find(int number);

 private:
  static void Save();
};

}  // namespace brivo
