#include "core/progress_aside.h"

#include <cstdio>

#include "engine/files.h"

namespace brivo {

std::string MoveProgressAside(const std::string& path) {
  if (!files::Exists(path)) return {};
  for (int n = 1; n < 10000; n++) {
    std::string aside = path + ".old-" + std::to_string(n);
    if (files::Exists(aside)) continue;
    return std::rename(path.c_str(), aside.c_str()) == 0 ? aside : std::string();
  }
  return {};
}

}  // namespace brivo
