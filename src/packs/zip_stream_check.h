#pragma once
// The entries of a zip archive checked as its bytes arrive, so that opening a fetched pack
// need not read every entry back: each stored entry's data against the checksum its local
// header gives. What this does not follow (compressed or encrypted entries, sizes given
// after the data, zip64, a name twice) is left to the full check when the pack opens.
// The start and end of each picture and sound are kept, so that their budgets need not
// read them back either.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

namespace brivo {

class ZipStreamCheck {
 public:
  struct Checked {
    uint32_t crc = 0;
    uint64_t size = 0;
    // For a picture or a sound: its first and last bytes as the budget checks read them
    // (PackBudgets::kHeadBytes and kTailBytes, fewer in a small entry).
    bool probed = false;
    std::string head, tail;
  };

  void Restart();
  void Add(const char* data, size_t size);

  // The entries, by name, whose whole data matched the checksum of their header. An entry
  // counts only with the same checksum and size in the archive's table of contents.
  const Checked* Find(const std::string& name) const;

 private:
  enum class State { Header, Name, Data, Done };
  void TakeHeader();
  void TakeName();
  void EndEntry();
  void Probe(const char* data, size_t n);  // n bytes of data at size_ - left_

  State state_ = State::Header;
  std::string buffer_;  // the header (or name and extra field) so far
  size_t want_ = 30;    // bytes of buffer_ the state needs
  std::string name_;
  uint32_t declared_crc_ = 0;
  uint32_t crc_ = 0;
  uint64_t size_ = 0, left_ = 0;
  size_t extra_ = 0;
  Checked probe_;  // the entry's head and tail so far
  std::map<std::string, Checked> checked_;
  std::map<std::string, int> seen_;  // every local name, to tell names given twice
};

}  // namespace brivo
