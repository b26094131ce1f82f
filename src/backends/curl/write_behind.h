#pragma once
// Syncs a file that is still being written, on a thread of its own, every step bytes: the
// sync before the file is installed then finds little left to do, and the disk works while
// the network does. It syncs through a description of its own (OwnDescription), so a
// write-back error it meets is still reported to the sync on the writer's descriptor, which
// stays the one that decides.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace brivo {

class WriteBehind {
 public:
  // How a sync is made: (descriptor, whole) -> 0 or an errno. whole: data and metadata
  // (fsync), else what reading the data back needs (fdatasync). Null: the system's calls.
  using SyncCall = std::function<int(int fd, bool whole)>;

  // step 0: nothing is synced before Finish.
  WriteBehind(int fd, uint64_t step, SyncCall sync = {});
  // After a sync in progress, nothing more is synced.
  ~WriteBehind();
  WriteBehind(const WriteBehind&) = delete;
  WriteBehind& operator=(const WriteBehind&) = delete;

  // The file holds its bytes up to end.
  void Written(uint64_t end);
  // The file was emptied to start again.
  void Restart();
  // Everything written is synced whole, in the background; Written after this is ignored.
  void Finish();
  // After Finish: waits for the last sync. 0, or the errno of the first sync that failed
  // (-1 when the file could not be opened again or its description cannot be synced:
  // nothing was synced here).
  int Wait();

 private:
  void Loop();
  int Sync(bool whole);

  const uint64_t step_;
  const SyncCall sync_;
  int own_ = -1;
  std::mutex mu_;
  std::condition_variable wake_, done_;
  uint64_t end_ = 0;     // written so far
  uint64_t synced_ = 0;  // the last sync started covered this much
  int error_ = 0;
  bool finish_ = false, finished_ = false, stop_ = false;
  std::thread thread_;  // last: it starts once the rest is made
};

}  // namespace brivo
