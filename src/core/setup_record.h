#pragma once
// Setup mode: a game writes its week record into the current folder as
// prefix + NN + ".xml" ("path_07.xml"), the week read from the panel's number field.
#include <exception>
#include <string>

#include "core/sprite_game.h"
#include "engine/log.h"
#include "engine/text.h"
#include "engine/widgets.h"

namespace brivo {

// The week typed in the configuration panel; 0 when it is not a number or there is none.
inline int WeekFieldNumber(const TextInput* field) { return field ? ParseIntOrZero(field->text) : 0; }

// The author gets a log line either way; a file that cannot be written changes nothing.
template <class Record>
bool SaveSetupRecord(const Record& record, const std::string& prefix, int week) {
  std::string file = prefix + PadWeek(week) + ".xml";
  try {
    record.saveXml(file);
    Log::Info("Saved ", file);
    return true;
  } catch (const std::exception& e) {
    Log::Info("Could not save ", file, ": ", e.what());
    return false;
  }
}

}  // namespace brivo
