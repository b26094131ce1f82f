#pragma once
// Size of the programme: weeks (episodes) and games per week.

namespace brivo {

inline constexpr int kProgramTotalWeeks = 52, kProgramGamesPerWeek = 3;

}  // namespace brivo
