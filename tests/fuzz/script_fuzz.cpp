// Headless scripts: a script parses, or names the line that does not. What parses has
// times a virtual clock can reach and coordinates the engine can use: never negative
// times, no infinite or NaN number anywhere.
#include <cmath>
#include <string>

#include "fuzz_one.h"
#include "engine/script.h"

int FuzzOne(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  brivo::ScriptError error;
  auto commands = brivo::ParseScript(text, &error);
  if (!commands) {
    FUZZ_CHECK(error.line >= 1);
    return 0;
  }
  for (const brivo::ScriptCommand& c : *commands) {
    FUZZ_CHECK(std::isfinite(c.time) && c.time >= 0);
    FUZZ_CHECK(c.line >= 1);
    for (const brivo::Vec2& p : c.points) FUZZ_CHECK(std::isfinite(p.x) && std::isfinite(p.y));
    const brivo::Quat& q = c.attitude;
    FUZZ_CHECK(std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w));
  }
  return 0;
}
