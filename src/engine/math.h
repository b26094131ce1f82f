/*
 * Plain value types that the scene tree uses to place, turn, scale and colour things. Vectors
 * carry positions and scales, and quaternions carry rotations so that turns can be chained by
 * multiplication. Angles are in degrees at the interface and are converted to radians only inside
 * the calculations. The operations return new values and leave their operands unchanged.
 */
#pragma once
// Small value types for poses, colours and interpolation.
#include <algorithm>
#include <cmath>
#include <string>

namespace brivo {

inline constexpr float kPi = 3.1415927f;
inline constexpr float kDeg2Rad = kPi / 180.0f;
inline constexpr float kRad2Deg = 180.0f / kPi;

struct Vec2 {
  float x = 0, y = 0;
  // Compares floats exactly, so values reached by different calculations may differ by a rounding
  // step.
  friend bool operator==(const Vec2&, const Vec2&) = default;
  Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
  Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
  Vec2 operator*(float s) const { return {x * s, y * s}; }
  std::string ToString() const;
};

struct Vec3 {
  float x = 0, y = 0, z = 0;
  friend bool operator==(const Vec3&, const Vec3&) = default;
  Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
  Vec3 operator-() const { return {-x, -y, -z}; }
  // Multiplies component by component, as needed to combine scales: (2, 3, 4) and (1, 2, 0.5) give
  // (2, 6, 2).
  Vec3 Mul(Vec3 o) const { return {x * o.x, y * o.y, z * o.z}; }
  float Length() const { return std::sqrt(x * x + y * y + z * z); }
  Vec2 xy() const { return {x, y}; }
  std::string ToString() const;
};

inline float Distance(Vec3 a, Vec3 b) { return (a - b).Length(); }

// Linear interpolation with the factor clamped to [0, 1].
inline float Lerp(float a, float b, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return a + (b - a) * t;
}
inline Vec3 Lerp(Vec3 a, Vec3 b, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}

// The default value is the identity rotation. In a product a * b, b is applied first and then a,
// so a parent's rotation goes on the left.
struct Quat {
  float x = 0, y = 0, z = 0, w = 1;
  // Compares components, so q and -q are unequal although they turn a vector identically.
  friend bool operator==(const Quat&, const Quat&) = default;

  static Quat Identity() { return {}; }
  static Quat AngleAxis(float degrees, Vec3 axis);
  // Euler angles in degrees, applied z, then x, then y (a y-up world's camera convention).
  static Quat Euler(float x_deg, float y_deg, float z_deg);
  static Quat Euler(Vec3 e) { return Euler(e.x, e.y, e.z); }
  Vec3 EulerAngles() const;  // each in [0, 360)

  Quat operator*(const Quat& o) const;
  Vec3 Rotate(Vec3 v) const;
  // This is the conjugate, which equals the inverse only at unit length; normalise first if the
  // length may have drifted.
  Quat Inverse() const { return {-x, -y, -z, w}; }
  Quat Normalized() const;
  std::string ToString() const;
};

// Normalised linear interpolation along the shorter arc, factor clamped to [0, 1].
Quat Lerp(Quat a, Quat b, float t);

// Defaults to opaque white. Channels are stored as given, with no clamping.
struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  friend bool operator==(const Color&, const Color&) = default;
  Color WithAlpha(float alpha) const { return {r, g, b, alpha}; }
  std::string ToString() const;
};

}  // namespace brivo
