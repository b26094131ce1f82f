#pragma once
// One transfer of an address into an open file, with the limits and checks every pack
// download needs. Returns error texts a parent can read; no curl type crosses this header.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "packs/validators.h"

namespace brivo {

class WriteBehind;

struct TransferSettings {
  long connect_timeout_seconds = 20;
  // Rate floor: a transfer that averages under floor_bytes_per_second over the last
  // floor_window_seconds is stopped. A trickle of a byte a second keeps any stall guard
  // quiet for days; this does not.
  uint64_t floor_bytes_per_second = 1024;
  double floor_window_seconds = 20;
  // Overall limit: limit_base_seconds plus the announced size at limit_bytes_per_second.
  double limit_base_seconds = 120;
  uint64_t limit_bytes_per_second = 16 * 1024;
  uint64_t max_bytes = uint64_t{1} << 30;
  // Room the cache's file system must keep beyond what is still to arrive.
  uint64_t space_margin_bytes = uint64_t{16} << 20;
  // Free bytes on the file system holding fd; null asks the system (fstatvfs). Tests stand
  // in a full disk with it.
  std::function<uint64_t(int fd)> free_space;
  // libcurl's receive buffer; its 16 KiB default costs throughput on fast links.
  long buffer_bytes = 512 * 1024;
  // Every write_behind_bytes a file's new bytes are handed to the disk as they come, and
  // synced by the transfer's WriteBehind when it has one, so that the sync before the pack
  // is installed finds little left to write. 0: only at the end.
  uint64_t write_behind_bytes = uint64_t{4} << 20;
  // How those syncs are made: (descriptor, whole) -> 0 or an errno; null: fdatasync, and
  // fsync for the last. Tests stand in a failing disk with it.
  std::function<int(int fd, bool whole)> sync_behind;
  // Extra trust anchors in PEM (a private content server); empty: the system's store.
  // Certificates are always verified.
  std::string ca_file;
};

enum class TransferFailure {
  None,
  Cancelled,
  NoRoom,     // need_bytes / free_bytes tell the figures
  Resumable,  // cut off midway; the bytes so far can be continued with a range request
  Other,
};

struct TransferResult {
  std::string error;   // empty on success
  std::string detail;  // curl's own words and figures, for the log
  TransferFailure failure = TransferFailure::None;
  uint64_t need_bytes = 0;
  uint64_t free_bytes = 0;
  Validators validators;  // of the answer that carried the body
  uint64_t size = 0;      // bytes in the file (or memory) now
  long http_status = 0;   // of the last answer; 0 when none came (or not http)
};

// Sees a file's bytes in order as they are kept (those already in it first); Restart when
// the file starts again from nothing.
class TransferWatcher {
 public:
  virtual ~TransferWatcher() = default;
  virtual void Restart() = 0;
  virtual void Add(const char* data, size_t size) = 0;
};

// Fetches url (http, https or file) into fd. Redirects are followed by hand: never from
// https to http, to another host only on https, never to any other scheme.
// When offset > 0 the file holds the first offset bytes of a version named by have; the
// rest is asked for with a range checked against have, and the file starts again when the
// server sends anything else. progress receives the share of the whole pack on disk.
// cancel stops the transfer within a poll interval. watcher (may be null) sees the bytes;
// write_behind (may be null) is told how far the file is written, and when it starts again.
TransferResult TransferToFile(const std::string& url, int fd, uint64_t offset,
                              const Validators& have, const TransferSettings& settings,
                              const std::atomic<bool>& cancel,
                              const std::function<void(float)>& progress,
                              TransferWatcher* watcher = nullptr,
                              WriteBehind* write_behind = nullptr);

// What a parent reads when the pack's file could not be written or synced (errno err).
std::string SaveErrorText(int err);

// A small file (a signature, the pack index) into memory, at most max_bytes; same rules as
// above. With if_none_match (an ETag from before) an unchanged file answers 304: success,
// http_status 304 and nothing in out.
TransferResult TransferToMemory(const std::string& url, std::string* out, uint64_t max_bytes,
                                const TransferSettings& settings,
                                const std::atomic<bool>& cancel,
                                const std::string& if_none_match = {});

// Whether url starts with a scheme the service fetches from.
bool IsFetchableAddress(const std::string& url);

}  // namespace brivo
