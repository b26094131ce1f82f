#pragma once
// Where the pointing hand goes for its fingertip to rest on a point. It is drawn upright,
// finger up and the hand below the tip; near the bottom edge that hand would hang off the
// screen, so there it is turned over and points down from above.
#include "platform/math.h"
#include "platform/object.h"

namespace brivo {

struct HandPose {
  Vec3 local;  // the hand's centre, in its parent's space
  bool turned = false;
};

// tip and to_tip (the centre-to-fingertip offset of the upright hand, size high) are in the
// space of parent; lift moves the hand off the tip, away from where it points.
inline HandPose PoseHand(const SceneObject* parent, Vec2 tip, Vec2 to_tip, float size, float lift = 0) {
  const Vec2 bottom{tip.x - to_tip.x, tip.y - to_tip.y - size * 0.5f};
  const float world_bottom = parent ? parent->TransformPoint({bottom.x, bottom.y, 0}).y : bottom.y;
  if (world_bottom >= 0) return {{tip.x - to_tip.x, tip.y - to_tip.y + lift, 0}, false};
  return {{tip.x + to_tip.x, tip.y + to_tip.y - lift, 0}, true};
}

inline void PlaceHand(SceneObject& hand, const HandPose& pose) {
  hand.localPosition = pose.local;
  hand.localRotation = Quat::Euler(0, 0, pose.turned ? 180.0f : 0.0f);
}

}  // namespace brivo
