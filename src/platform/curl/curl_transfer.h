#pragma once
// One transfer of an address into an open file, with the limits and checks every pack
// download needs. Returns error texts a parent can read; no curl type crosses this header.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

namespace brivo {

struct TransferSettings {
  long connect_timeout_seconds = 20;
  // A transfer slower than stall_bytes_per_second for stall_seconds is stopped.
  long stall_bytes_per_second = 1;
  long stall_seconds = 15;
  uint64_t max_bytes = uint64_t{1} << 30;
  // Extra trust anchors in PEM (a private content server); empty: the system's store.
  // Certificates are always verified.
  std::string ca_file;
};

struct TransferResult {
  std::string error;   // empty on success
  std::string detail;  // curl's own words, for the log
};

// Fetches url (http, https or file; redirects only to http and https) into fd.
// progress receives the arrived share of a known length; cancel stops the transfer.
TransferResult TransferToFile(const std::string& url, int fd, const TransferSettings& settings,
                              const std::atomic<bool>& cancel,
                              const std::function<void(float)>& progress);

// Whether url starts with a scheme the service fetches from.
bool IsFetchableAddress(const std::string& url);

}  // namespace brivo
