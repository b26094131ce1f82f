#pragma once
// The maze's week record "path_" + NN, and its cell type.
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "content/generic_serializer.h"
#include "content/record.h"
#include "content/vec3_record.h"

namespace brivo {

// One cell: column X (0..30, left to right), row Y (0..12, top to bottom). The checks take
// a pointer because callers hold nodes that may be absent; null is never equal, adjacent or
// aligned.
struct PathNode {
  static constexpr const char* kXmlName = "PathNode";

  int X = 0;
  int Y = 0;

  PathNode() = default;
  PathNode(int x, int y) : X(x), Y(y) {}

  bool Equals(const PathNode* node) const { return node && node->X == X && node->Y == Y; }

  // Shares a column and is one row away, or shares a row and is one column away.
  bool Adjacent(const PathNode* node) const {
    if (!node) return false;
    // Wide arithmetic: coordinates come from files and may be anything.
    const int64_t dx = int64_t{X} - node->X, dy = int64_t{Y} - node->Y;
    return (dx == 0 && (dy == 1 || dy == -1)) || (dy == 0 && (dx == 1 || dx == -1));
  }

  // Shares a row or a column, but is not the same cell.
  bool Aligned(const PathNode* node) const { return node && ((node->X == X) != (node->Y == Y)); }

  friend bool operator==(const PathNode&, const PathNode&) = default;

  static constexpr auto Fields() {
    return std::tuple{record::Field("X", &PathNode::X), record::Field("Y", &PathNode::Y)};
  }
};

struct PathGameSetup : GenericSerializerAsset<PathGameSetup> {
  static constexpr const char* kXmlName = "PathGameSetup";

  std::string Objective = "Brivo";
  PathNode PathStart;
  std::vector<PathNode> PathEnd = std::vector<PathNode>(4);  // entry 0 is the correct exit
  std::vector<Vec3Record> ImagePositions = std::vector<Vec3Record>(5);
  std::vector<Vec3Record> ImageScales = std::vector<Vec3Record>(5);
  // One row per string, top row first; a space is a cell that cannot be walked.
  std::vector<std::string> MazeLines = std::vector<std::string>(13, std::string(31, '#'));

  static constexpr auto Fields() {
    return std::tuple{record::Field("Objective", &PathGameSetup::Objective),
                      record::Field("PathStart", &PathGameSetup::PathStart),
                      record::Field("PathEnd", &PathGameSetup::PathEnd),
                      record::Field("ImagePositions", &PathGameSetup::ImagePositions),
                      record::Field("ImageScales", &PathGameSetup::ImageScales),
                      record::Field("MazeLines", &PathGameSetup::MazeLines)};
  }
};

}  // namespace brivo
