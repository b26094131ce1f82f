#pragma once
// What the grown-ups' corner needs of the week-pack cache besides fetching: which packs
// are on the device and how big they are, removing one, and the space left on its disk.
#include <cstdint>
#include <optional>
#include <string>

namespace brivo {

class PackStore {
 public:
  virtual ~PackStore() = default;
  // Bytes on disk of the pack cached for (url, version), or nothing when it is not cached.
  virtual std::optional<uint64_t> CachedSize(const std::string& url, uint32_t version) const = 0;
  // Deletes that cached pack; false when there was none or it could not be removed.
  virtual bool Remove(const std::string& url, uint32_t version) = 0;
  // SHA-256 (hex) of that cached pack's bytes; empty when it is not cached.
  virtual std::string CachedSha256(const std::string& /*url*/, uint32_t /*version*/) const { return {}; }
  // Bytes free for the cache on its disk; 0 when unknown.
  virtual uint64_t FreeSpace() const = 0;
};

}  // namespace brivo
