#pragma once
// A three-component vector as records store it: element "Vector3" with x, y and z.
#include <tuple>

#include "content/record.h"
#include "engine/math.h"

namespace brivo {

struct Vec3Record {
  static constexpr const char* kXmlName = "Vector3";
  float x = 0, y = 0, z = 0;

  Vec3Record() = default;
  Vec3Record(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
  // Converts both ways with the engine vector, so game code can assign either.
  Vec3Record(Vec3 v) : x(v.x), y(v.y), z(v.z) {}
  operator Vec3() const { return {x, y, z}; }
  friend bool operator==(const Vec3Record&, const Vec3Record&) = default;

  static constexpr auto Fields() {
    return std::tuple{record::Field("x", &Vec3Record::x), record::Field("y", &Vec3Record::y),
                      record::Field("z", &Vec3Record::z)};
  }
};

}  // namespace brivo
