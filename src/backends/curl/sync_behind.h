#pragma once
// Syncs a file on a thread of its own while it is still being written, a step at a time,
// so that the sync before a pack is installed finds little left to wait for.
#include <condition_variable>
#include <mutex>
#include <thread>

namespace brivo {

// A descriptor of fd's file with an open file description of its own (a dup shares one):
// a write-back error that a sync through it reports is then still reported to fd's own
// sync. -1 when the file cannot be opened again.
int OwnDescription(int fd);

class SyncBehind {
 public:
  explicit SyncBehind(int fd);
  // Waits for a sync that is running; one only asked for is skipped.
  ~SyncBehind();
  SyncBehind(const SyncBehind&) = delete;
  SyncBehind& operator=(const SyncBehind&) = delete;

  // Syncs what was written so far, once the sync running (if any) is done.
  void Ask();

 private:
  void Loop();

  int fd_;
  std::mutex mu_;
  std::condition_variable wake_;
  bool asked_ = false;
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace brivo
