#pragma once
// The child's progress: which games of each week are done, and whether the whole programme
// was once completed. Stored as "completed.xml" in the writable data folder.
#include <cstddef>
#include <string>
#include <tuple>
#include <vector>

#include "content/generic_serializer.h"
#include "content/record.h"
#include "core/program_constants.h"

namespace brivo {

struct WeekGames {
  static constexpr const char* kXmlName = "WeekGames";

  int Week = 0;  // emission number; written, never used to find an entry
  std::vector<bool> GamesCompleted = std::vector<bool>(kProgramGamesPerWeek, false);

  static constexpr auto Fields() {
    return std::tuple{record::Field("Week", &WeekGames::Week),
                      record::Field("GamesCompleted", &WeekGames::GamesCompleted)};
  }
};

// Entry i of Weeks belongs to emission week i + 1.
struct CompletedGamesData : GenericSerializer<CompletedGamesData> {
  static constexpr const char* kXmlName = "CompletedGamesData";

  bool AppCompleted = false;
  std::vector<WeekGames> Weeks;

  CompletedGamesData() : Weeks(kProgramTotalWeeks) {
    for (size_t i = 0; i < Weeks.size(); ++i) Weeks[i].Week = static_cast<int>(i) + 1;
  }

  static constexpr auto Fields() {
    return std::tuple{record::Field("AppCompleted", &CompletedGamesData::AppCompleted),
                      record::Field("Weeks", &CompletedGamesData::Weeks)};
  }
};

// A file may hold fewer weeks or flags than the programme has; everything else looks them
// up by position. Keeps what is there and adds fresh entries (numbered by position) and
// false flags up to the full size.
inline void CompleteProgress(CompletedGamesData& data) {
  while (data.Weeks.size() < static_cast<size_t>(kProgramTotalWeeks)) {
    WeekGames entry;
    entry.Week = static_cast<int>(data.Weeks.size()) + 1;
    data.Weeks.push_back(std::move(entry));
  }
  for (WeekGames& w : data.Weeks) {
    if (w.GamesCompleted.size() < static_cast<size_t>(kProgramGamesPerWeek)) {
      w.GamesCompleted.resize(kProgramGamesPerWeek, false);
    }
  }
}

// The progress file read (or created) and completed to the full size.
inline CompletedGamesData LoadProgress(const std::string& path) {
  CompletedGamesData data = CompletedGamesData::loadXml(path);
  CompleteProgress(data);
  return data;
}

// Flag of game (1 to 3) of emission week (1 to 52); false when out of range.
inline bool IsGameCompleted(const CompletedGamesData& data, int emission, int game) {
  if (emission < 1 || emission > kProgramTotalWeeks || game < 1 || game > kProgramGamesPerWeek) return false;
  if (static_cast<size_t>(emission) > data.Weeks.size()) return false;
  const std::vector<bool>& flags = data.Weeks[static_cast<size_t>(emission) - 1].GamesCompleted;
  return static_cast<size_t>(game) <= flags.size() && flags[static_cast<size_t>(game) - 1];
}

inline bool IsWeekComplete(const CompletedGamesData& data, int emission) {
  for (int g = 1; g <= kProgramGamesPerWeek; ++g) {
    if (!IsGameCompleted(data, emission, g)) return false;
  }
  return true;
}

inline bool IsProgramComplete(const CompletedGamesData& data) {
  for (int e = 1; e <= kProgramTotalWeeks; ++e) {
    if (!IsWeekComplete(data, e)) return false;
  }
  return true;
}

// Sets the flag of game of emission week; false (and nothing changed) when either is out of
// range. Call CompleteProgress first on a record read from a file.
inline bool MarkGame(CompletedGamesData& data, int emission, int game) {
  if (emission < 1 || emission > kProgramTotalWeeks || game < 1 || game > kProgramGamesPerWeek) return false;
  if (static_cast<size_t>(emission) > data.Weeks.size()) return false;
  std::vector<bool>& flags = data.Weeks[static_cast<size_t>(emission) - 1].GamesCompleted;
  if (static_cast<size_t>(game) > flags.size()) return false;
  flags[static_cast<size_t>(game) - 1] = true;
  return true;
}

}  // namespace brivo
