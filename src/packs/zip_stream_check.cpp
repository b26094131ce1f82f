/*
 * Walks a zip archive front to back as its bytes arrive: Add gathers a header, then a name, then
 * runs the data through a checksum, and goes round again. Pieces may be cut anywhere, since
 * unfinished parts wait in buffer_ and left_ counts the data still due. The first header it can't
 * follow ends the walk until Restart, but entries finished before it can still be found.
 */
#include "packs/zip_stream_check.h"

#include <algorithm>

#include "packs/crc32.h"
#include "packs/pack_budgets.h"
#include "packs/pack_names.h"

namespace brivo {
namespace {

constexpr uint32_t kLocalHeader = 0x04034b50;  // "PK\3\4"
constexpr size_t kHeaderBytes = 30;

uint32_t Le(const std::string& b, size_t at, int bytes) {
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
  return v;
}

}  // namespace

void ZipStreamCheck::Restart() { *this = ZipStreamCheck(); }

const ZipStreamCheck::Checked* ZipStreamCheck::Find(const std::string& name) const {
  auto seen = seen_.find(name);
  // A name met twice is ambiguous even if just one of its entries matched, so neither is vouched
  // for.
  if (seen == seen_.end() || seen->second != 1) return nullptr;
  auto it = checked_.find(name);
  return it == checked_.end() ? nullptr : &it->second;
}

void ZipStreamCheck::Add(const char* data, size_t size) {
  while (size > 0 && state_ != State::Done) {
    if (state_ == State::Data) {
      size_t n = static_cast<size_t>(std::min<uint64_t>(left_, size));
      crc_ = Crc32(crc_, data, n);
      // Must come before left_ drops, because Probe takes the piece's offset from size_ - left_.
      if (probe_.probed) Probe(data, n);
      left_ -= n;
      data += n;
      size -= n;
      if (left_ == 0) EndEntry();
      continue;
    }
    size_t n = std::min(want_ - buffer_.size(), size);
    buffer_.append(data, n);
    data += n;
    size -= n;
    if (buffer_.size() < want_) continue;
    if (state_ == State::Header) TakeHeader();
    else TakeName();
  }
}

void ZipStreamCheck::TakeHeader() {
  // Past the last entry (the table of contents), or something this does not follow.
  if (Le(buffer_, 0, 4) != kLocalHeader) {
    state_ = State::Done;
    return;
  }
  const uint32_t flags = Le(buffer_, 6, 2), method = Le(buffer_, 8, 2);
  const uint32_t compressed = Le(buffer_, 18, 4), size = Le(buffer_, 22, 4);
  // Encrypted, sizes after the data, compressed, or zip64: the rest is not followed.
  if ((flags & 0x9) != 0 || method != 0 || compressed != size || size == 0xffffffffu) {
    state_ = State::Done;
    return;
  }
  declared_crc_ = Le(buffer_, 14, 4);
  size_ = left_ = size;
  extra_ = Le(buffer_, 28, 2);
  want_ = Le(buffer_, 26, 2) + extra_;
  buffer_.clear();
  state_ = State::Name;
  if (want_ == 0) TakeName();
}

void ZipStreamCheck::TakeName() {
  name_ = buffer_.substr(0, buffer_.size() - extra_);
  ++seen_[name_];
  buffer_.clear();
  crc_ = 0;
  auto kind = KindFromFileName(name_);
  probe_ = {};
  probe_.probed = kind == AssetKind::Picture || kind == AssetKind::Audio;
  state_ = State::Data;
  // An empty entry is closed at once, without waiting for more bytes; its checksum stays 0.
  if (left_ == 0) EndEntry();
}

void ZipStreamCheck::Probe(const char* data, size_t n) {
  const uint64_t at = size_ - left_;
  if (at < PackBudgets::kHeadBytes)
    probe_.head.append(data, static_cast<size_t>(std::min<uint64_t>(n, PackBudgets::kHeadBytes - at)));
  const uint64_t tail_from = size_ > PackBudgets::kTailBytes ? size_ - PackBudgets::kTailBytes : 0;
  if (at + n > tail_from) {
    // With a tail of 4 bytes and an entry of 10, tail_from is 6: a piece of 5 at offset 4 skips 2
    // and keeps 3.
    const size_t skip = static_cast<size_t>(at < tail_from ? tail_from - at : 0);
    probe_.tail.append(data + skip, n - skip);
  }
}

// A mismatch doesn't stop the walk: the entry is just not recorded, and the next header is
// awaited.
void ZipStreamCheck::EndEntry() {
  if (crc_ == declared_crc_) {
    probe_.crc = crc_;
    probe_.size = size_;
    checked_[name_] = std::move(probe_);
  }
  probe_ = {};
  state_ = State::Header;
  want_ = kHeaderBytes;
}

}  // namespace brivo
