/*
 * Syncs a growing file from a background thread. Written and Restart move the end_ mark, Loop
 * starts a sync once step_ bytes have gathered past synced_, and Finish asks for a last whole one,
 * after which the thread ends and Wait returns the kept error. The marks and flags are shared
 * under mu_, which is released during a sync so that Written need not wait for the disk.
 */
#include "backends/curl/write_behind.h"

#include <unistd.h>

#include <cerrno>

#include "backends/curl/own_description.h"

namespace brivo {

WriteBehind::WriteBehind(int fd, uint64_t step, SyncCall sync)
    : step_(step), sync_(std::move(sync)), own_(OwnDescription(fd)), thread_([this] { Loop(); }) {}

WriteBehind::~WriteBehind() {
  {
    std::lock_guard lock(mu_);
    stop_ = true;
  }
  wake_.notify_all();
  thread_.join();
  if (own_ >= 0) ::close(own_);
}

void WriteBehind::Written(uint64_t end) {
  std::lock_guard lock(mu_);
  if (finish_) return;
  end_ = end;
  // With a step of 4 MiB and synced_ at 4 MiB, the thread is woken once end_ reaches 8 MiB.
  if (step_ > 0 && end_ >= synced_ + step_) wake_.notify_all();
}

void WriteBehind::Restart() {
  std::lock_guard lock(mu_);
  end_ = synced_ = 0;
}

void WriteBehind::Finish() {
  {
    std::lock_guard lock(mu_);
    finish_ = true;
  }
  wake_.notify_all();
}

int WriteBehind::Wait() {
  std::unique_lock lock(mu_);
  done_.wait(lock, [&] { return finished_; });
  return error_;
}

int WriteBehind::Sync(bool whole) {
  int err = 0;
  if (sync_) err = sync_(own_, whole);
  else if ((whole ? ::fsync(own_) : ::fdatasync(own_)) != 0) err = errno;
  // A description that cannot be synced (read-only on some file systems) says nothing about
  // the disk: the writer's own sync decides then.
  return err == EBADF || err == EINVAL ? -1 : err;
}

void WriteBehind::Loop() {
  std::unique_lock lock(mu_);
  for (;;) {
    wake_.wait(lock, [&] {
      return stop_ || finish_ || (step_ > 0 && end_ >= synced_ + step_);
    });
    if (stop_) break;
    // Taken before unlocking: a Finish that arrives during a step's sync leaves whole false, so
    // another round makes the whole sync.
    const bool whole = finish_;
    synced_ = end_;
    int err = own_ < 0 ? -1 : 0;
    if (own_ >= 0) {
      lock.unlock();
      err = Sync(whole);
      lock.lock();
    }
    // A real error outranks "not synced here".
    if (err > 0 ? error_ <= 0 : error_ == 0) error_ = err;
    if (whole) break;
  }
  finished_ = true;
  done_.notify_all();
}

}  // namespace brivo
