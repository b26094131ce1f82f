#pragma once
// Where the pointing hand goes for its fingertip to rest on a point. It is drawn upright,
// finger up and the hand below the tip; near the bottom edge that hand would hang off the
// screen, so there it is turned over and points down from above.
#include <vector>

#include "engine/math.h"
#include "engine/object.h"

namespace brivo {

// tip and to_tip (the centre-to-fingertip offset of the upright hand, size high) are in the
// space of parent (nullptr: the world).
inline bool HandHangsOff(const SceneObject* parent, Vec2 tip, Vec2 to_tip, float size) {
  const Vec2 bottom{tip.x - to_tip.x, tip.y - to_tip.y - size * 0.5f};
  return (parent ? parent->TransformPoint({bottom.x, bottom.y, 0}).y : bottom.y) < 0;
}

// A hand that moves along points keeps one pose all the way: turned if any would hang off.
inline bool HandTurnedFor(const SceneObject* parent, const std::vector<Vec2>& tips, Vec2 to_tip, float size) {
  for (Vec2 t : tips)
    if (HandHangsOff(parent, t, to_tip, size)) return true;
  return false;
}

// The hand's centre for its tip at tip; lift moves it off the tip, away from where it points.
inline Vec3 HandCentre(Vec2 tip, Vec2 to_tip, bool turned, float lift = 0) {
  return turned ? Vec3{tip.x + to_tip.x, tip.y + to_tip.y - lift, 0} : Vec3{tip.x - to_tip.x, tip.y - to_tip.y + lift, 0};
}

inline Quat HandTurn(bool turned) { return Quat::Euler(0, 0, turned ? 180.0f : 0.0f); }

}  // namespace brivo
