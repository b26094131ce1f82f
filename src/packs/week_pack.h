#pragma once
// A week pack: one zip archive holding a week's records, pictures, sounds and videos,
// found by name and kind. Open checks the whole archive; Find reads one asset into memory.
// Open may run on any thread; Find, Names and Unload belong to the frame loop.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "packs/pack_budgets.h"
#include "packs/pack_names.h"
#include "packs/zip_stream_check.h"

namespace brivo {

// An asset taken from a week pack. It holds its own copy of the bytes, and the pack
// releases them when it is unloaded: from then on valid() is false and bytes() is empty,
// so a screen that kept an asset too long reads nothing instead of freed memory.
class PackAsset {
 public:
  const std::string& name() const { return name_; }
  AssetKind kind() const { return kind_; }
  const std::string& entry() const { return entry_; }  // path inside the archive
  bool valid() const { return valid_; }
  std::span<const std::byte> bytes() const { return bytes_; }
  std::string_view text() const {
    return {reinterpret_cast<const char*>(bytes_.data()), bytes_.size()};
  }
  size_t size() const { return bytes_.size(); }

 private:
  friend class WeekPack;
  PackAsset(std::string name, AssetKind kind, std::string entry, std::vector<std::byte> bytes)
      : name_(std::move(name)), kind_(kind), entry_(std::move(entry)), bytes_(std::move(bytes)) {}
  void Release() {
    valid_ = false;
    std::vector<std::byte>().swap(bytes_);
  }

  std::string name_;
  AssetKind kind_;
  std::string entry_;
  std::vector<std::byte> bytes_;
  bool valid_ = true;
};

class WeekPack {
 public:
  // Sanity limits for archives that declare more than they can hold.
  static constexpr uint64_t kMaxTotalSize = uint64_t{1} << 30;  // all entries, uncompressed
  static constexpr uint64_t kMaxCompressionRatio = 64;         // entry size / archive size

  // Opens and checks the archive at file: every entry must read to its end with a good
  // checksum, entry names must be safe and unique per kind. On failure returns nullptr
  // and, when error is given, a sentence a parent can read out to support.
  // Every picture, sound and clip must fit budgets (the message names the one that does not).
  // name defaults to the file name without its folder and extension. Entries streamed
  // found whole as the file arrived are not read again.
  static std::shared_ptr<WeekPack> Open(const std::string& file, std::string* error,
                                        std::string name = {}, const PackBudgets& budgets = {},
                                        const ZipStreamCheck* streamed = nullptr);

  ~WeekPack();
  WeekPack(const WeekPack&) = delete;
  WeekPack& operator=(const WeekPack&) = delete;

  const std::string& Name() const;
  bool IsLoaded() const;

  // The asset of that kind named name (no extension, no folder), or nullptr when the pack
  // holds none or is unloaded. Asking twice while the first is still held gives the same one.
  std::shared_ptr<const PackAsset> Find(const std::string& name, AssetKind kind);

  // Asset names of one kind, sorted.
  std::vector<std::string> Names(AssetKind kind) const;

  // Closes the archive and releases every asset handed out. Idempotent.
  void Unload();

  struct Impl;

 private:
  explicit WeekPack(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace brivo
