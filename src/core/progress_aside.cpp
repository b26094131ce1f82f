/*
 * Renames a progress file to the first free numbered name.
 */
#include "core/progress_aside.h"

#include <string>

#include "engine/files.h"

namespace brivo {

std::string MoveProgressAside(const std::string& path) {
  if (!files::Exists(path)) return {};
  for (int n = 1; n < 10000; n++) {
    std::string aside = path + ".old-" + std::to_string(n);
    // With ".old-1" and ".old-2" taken, the file becomes ".old-3".
    if (files::Exists(aside)) continue;
    return files::Rename(path, aside) ? aside : std::string();
  }
  return {};
}

}  // namespace brivo
