/*
 * Runs fdatasync on a thread that the first Ask starts: Ask sets a flag under mu_, and Loop clears
 * it and syncs with the lock released.
 */
#include "backends/curl/sync_behind.h"

#include <fcntl.h>
#include <unistd.h>

#include <string>

namespace brivo {

int OwnDescription(int fd) {
  if (fd < 0) return -1;
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  return ::open(self.c_str(), O_RDONLY | O_CLOEXEC);
}

SyncBehind::SyncBehind(int fd) : fd_(OwnDescription(fd)) {}

SyncBehind::~SyncBehind() {
  {
    std::lock_guard lock(mu_);
    stop_ = true;
  }
  wake_.notify_all();
  // Joined before the close, since Loop may still be inside fdatasync on fd_.
  if (thread_.joinable()) thread_.join();
  if (fd_ >= 0) ::close(fd_);
}

void SyncBehind::Ask() {
  if (fd_ < 0) return;
  std::lock_guard lock(mu_);
  asked_ = true;
  if (!thread_.joinable()) thread_ = std::thread([this] { Loop(); });
  wake_.notify_all();
}

void SyncBehind::Loop() {
  std::unique_lock lock(mu_);
  for (;;) {
    wake_.wait(lock, [&] { return stop_ || asked_; });
    if (stop_) return;
    // Cleared before the sync: however many Asks arrive while it runs, one more round follows.
    asked_ = false;
    lock.unlock();
    // Errors are left to the sync of the file's own descriptor, which reports them.
    ::fdatasync(fd_);
    lock.lock();
  }
}

}  // namespace brivo
