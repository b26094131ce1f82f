/*
 * Implements the quaternion arithmetic and the text forms of the value types. Angles come in as
 * degrees, become unit quaternions through AngleAxis, and Euler multiplies three of those;
 * EulerAngles goes back the other way. Products compose rotations, and Normalized brings results
 * back to unit length where rounding or blending has changed it.
 */
#include "engine/math.h"

#include "engine/log.h"

namespace brivo {

std::string Vec2::ToString() const { return Cat("(", x, ", ", y, ")"); }
std::string Vec3::ToString() const { return Cat("(", x, ", ", y, ", ", z, ")"); }
std::string Quat::ToString() const { return Cat("(", x, ", ", y, ", ", z, ", ", w, ")"); }
std::string Color::ToString() const { return Cat("RGBA(", r, ", ", g, ", ", b, ", ", a, ")"); }

// The axis may have any nonzero length, since the sine is divided by it: 90 degrees about (0, 2,
// 0) gives y = 0.7071 and w = 0.7071. A zero axis gives the identity.
Quat Quat::AngleAxis(float degrees, Vec3 axis) {
  float len = axis.Length();
  if (len == 0) return {};
  float h = degrees * kDeg2Rad * 0.5f;
  float s = std::sin(h) / len;
  return {axis.x * s, axis.y * s, axis.z * s, std::cos(h)};
}

Quat Quat::Euler(float x_deg, float y_deg, float z_deg) {
  Quat qx = AngleAxis(x_deg, {1, 0, 0});
  Quat qy = AngleAxis(y_deg, {0, 1, 0});
  Quat qz = AngleAxis(z_deg, {0, 0, 1});
  return qy * qx * qz;
}

Vec3 Quat::EulerAngles() const {
  // Inverse of Euler(): rotation matrix of y * x * z.
  Quat q = Normalized();
  float sinx = 2.0f * (q.w * q.x - q.y * q.z);
  // Rounding can push the sine just past 1, where asin would return NaN.
  sinx = std::clamp(sinx, -1.0f, 1.0f);
  float ex, ey, ez;
  // Close to 90 degrees up or down, the y and z turns share one axis and can't be told apart, so z
  // is set to 0 and y takes the whole turn.
  if (std::fabs(sinx) > 0.99999f) {
    ex = std::asin(sinx);
    ey = std::atan2(-2.0f * (q.x * q.z - q.w * q.y), 1.0f - 2.0f * (q.y * q.y + q.z * q.z));
    ez = 0;
  } else {
    ex = std::asin(sinx);
    ey = std::atan2(2.0f * (q.x * q.z + q.w * q.y), 1.0f - 2.0f * (q.x * q.x + q.y * q.y));
    ez = std::atan2(2.0f * (q.x * q.y + q.w * q.z), 1.0f - 2.0f * (q.x * q.x + q.z * q.z));
  }
  // fmod keeps the sign of its input, so -30 stays -30 and then becomes 330.
  auto wrap = [](float deg) {
    deg = std::fmod(deg, 360.0f);
    if (deg < 0) deg += 360.0f;
    return deg;
  };
  return {wrap(ex * kRad2Deg), wrap(ey * kRad2Deg), wrap(ez * kRad2Deg)};
}

Quat Quat::operator*(const Quat& o) const {
  return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y - x * o.z + y * o.w + z * o.x,
          w * o.z + x * o.y - y * o.x + z * o.w, w * o.w - x * o.x - y * o.y - z * o.z};
}

Vec3 Quat::Rotate(Vec3 v) const {
  // v' = q v q*, expanded.
  Vec3 u{x, y, z};
  float s = w;
  auto dot = [](Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; };
  auto cross = [](Vec3 a, Vec3 b) {
    return Vec3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  };
  // Assumes a unit quaternion; any other length would also scale the vector by its square.
  return u * (2.0f * dot(u, v)) + v * (s * s - dot(u, u)) + cross(u, v) * (2.0f * s);
}

Quat Quat::Normalized() const {
  float n = std::sqrt(x * x + y * y + z * z + w * w);
  if (n == 0) return {};
  return {x / n, y / n, z / n, w / n};
}

Quat Lerp(Quat a, Quat b, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  float d = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  // q and -q are the same rotation, so b is negated when the dot product is negative; otherwise
  // the blend would take the long way round.
  float sign = d < 0 ? -1.0f : 1.0f;
  Quat r{a.x + (b.x * sign - a.x) * t, a.y + (b.y * sign - a.y) * t, a.z + (b.z * sign - a.z) * t,
         a.w + (b.w * sign - a.w) * t};
  return r.Normalized();
}

}  // namespace brivo
