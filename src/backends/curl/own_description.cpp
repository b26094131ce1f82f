/*
 * Reopens the file behind a descriptor through its /proc/self/fd entry, read-only and
 * close-on-exec.
 */
#include "backends/curl/own_description.h"

#include <fcntl.h>

#include <string>

namespace brivo {

int OwnDescription(int fd) {
  if (fd < 0) return -1;
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  return ::open(self.c_str(), O_RDONLY | O_CLOEXEC);
}

}  // namespace brivo
