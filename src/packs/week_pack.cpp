#include "packs/week_pack.h"

#include <zip.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <system_error>
#include <utility>

#include "engine/log.h"

namespace brivo {
namespace {

constexpr const char* kMissing = "The week pack file is missing.";
constexpr const char* kUnreadable = "The week pack could not be read from storage.";
constexpr const char* kNotWhole =
    "The week pack is damaged or incomplete (it is not a whole archive).";
constexpr const char* kBrokenIndex = "The week pack is damaged (its table of contents is broken).";
constexpr const char* kBadCheck = "The week pack is damaged (an entry failed its check).";
constexpr const char* kShortEntry =
    "The week pack is damaged (an entry could not be read to its end).";
constexpr const char* kTooLarge =
    "The week pack declares far more content than it can hold and was refused "
    "(damaged or hostile archive).";
constexpr const char* kLocked = "The week pack is locked with a password and cannot be read.";
constexpr const char* kUnknownMethod = "The week pack uses a compression this app cannot read.";

using Key = std::pair<AssetKind, std::string>;

struct Entry {
  zip_uint64_t index;
  std::string path;
  zip_uint64_t size;
  std::optional<uint32_t> stored_crc;  // of a stored entry, from the table of contents
};

std::string OpenErrorText(int code) {
  switch (code) {
    case ZIP_ER_NOENT: return kMissing;
    case ZIP_ER_OPEN:
    case ZIP_ER_READ:
    case ZIP_ER_SEEK: return kUnreadable;
    case ZIP_ER_INCONS: return kBrokenIndex;
    case ZIP_ER_CRC: return kBadCheck;
    default: return kNotWhole;
  }
}

struct ZipCloser {
  void operator()(zip_t* z) const { zip_discard(z); }
};
using ZipPtr = std::unique_ptr<zip_t, ZipCloser>;

struct FileCloser {
  void operator()(zip_file_t* f) const { zip_fclose(f); }
};

// The first and last bytes of an entry, for the budget checks.
struct Probe {
  std::string head, tail;
  void Take(const std::byte* data, size_t n) {
    const char* p = reinterpret_cast<const char*>(data);
    if (head.size() < PackBudgets::kHeadBytes)
      head.append(p, std::min(n, PackBudgets::kHeadBytes - head.size()));
    tail.append(p, n);
    if (tail.size() > 2 * PackBudgets::kTailBytes)
      tail.erase(0, tail.size() - PackBudgets::kTailBytes);
  }
  // Exactly the last bytes, however the reads fell: the same as a check on arrival sees.
  void Trim() {
    if (tail.size() > PackBudgets::kTailBytes) tail.erase(0, tail.size() - PackBudgets::kTailBytes);
  }
};

// Reads an entry to its end; libzip compares the checksum when the end is reached.
// out may be null (check only). Empty result means the entry read whole and good.
std::string ReadEntry(zip_t* zip, const Entry& e, std::vector<std::byte>* out,
                      Probe* probe = nullptr) {
  std::unique_ptr<zip_file_t, FileCloser> f(zip_fopen_index(zip, e.index, 0));
  if (!f) return zip_error_code_zip(zip_get_error(zip)) == ZIP_ER_CRC ? kBadCheck : kShortEntry;
  static thread_local std::vector<std::byte> scratch(256 * 1024);
  if (out) out->resize(e.size);
  zip_uint64_t got = 0;
  for (;;) {
    std::byte* dst = scratch.data();
    zip_uint64_t room = scratch.size();
    if (out) {
      // Read straight into the asset; one spare byte of room detects an over-long entry.
      if (got < e.size) {
        dst = out->data() + got;
        room = e.size - got;
      } else {
        room = 1;
      }
    }
    zip_int64_t n = zip_fread(f.get(), dst, room);
    if (n < 0) {
      return zip_error_code_zip(zip_file_get_error(f.get())) == ZIP_ER_CRC ? kBadCheck
                                                                            : kShortEntry;
    }
    if (n == 0) break;
    if (probe) probe->Take(dst, static_cast<size_t>(n));
    got += static_cast<zip_uint64_t>(n);
    if (got > e.size) return kShortEntry;  // more data than the entry declares
  }
  return got == e.size ? std::string() : std::string(kShortEntry);
}

}  // namespace

struct WeekPack::Impl {
  ZipPtr zip;
  std::string name;
  std::map<Key, Entry> assets;
  std::map<Key, std::weak_ptr<PackAsset>> handed_out;
};

namespace {

// Walks the central directory: names, sizes, kinds, duplicates. Fills impl->assets and
// returns every entry (assets or not) for the read check.
std::string IndexEntries(WeekPack::Impl& impl, uint64_t archive_size, std::vector<Entry>* all) {
  zip_t* zip = impl.zip.get();
  zip_int64_t count = zip_get_num_entries(zip, 0);
  if (count < 0) return kBrokenIndex;
  uint64_t total = 0;
  for (zip_uint64_t i = 0; i < static_cast<zip_uint64_t>(count); ++i) {
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(zip, i, 0, &st) != 0) return kBrokenIndex;
    const zip_uint64_t need = ZIP_STAT_NAME | ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE |
                              ZIP_STAT_COMP_METHOD | ZIP_STAT_ENCRYPTION_METHOD;
    if ((st.valid & need) != need || !st.name) return kBrokenIndex;
    std::string path = st.name;
    if (!IsSafeEntryName(path))
      return Cat("The week pack holds a file with an unsafe name (\"", path,
                 "\") and was refused.");
    if (st.encryption_method != ZIP_EM_NONE) return kLocked;
    if (!zip_compression_method_supported(st.comp_method, 0)) return kUnknownMethod;
    if (st.comp_method == ZIP_CM_STORE && st.size != st.comp_size) return kBrokenIndex;
    if (st.comp_method != ZIP_CM_STORE && st.size > WeekPack::kMaxCompressionRatio * archive_size)
      return kTooLarge;
    total += st.size;
    if (total > WeekPack::kMaxTotalSize) return kTooLarge;
    Entry entry{i, path, st.size, std::nullopt};
    if (st.comp_method == ZIP_CM_STORE && (st.valid & ZIP_STAT_CRC)) entry.stored_crc = st.crc;
    all->push_back(entry);
    if (path.back() == '/') continue;  // folder entry
    auto kind = KindFromFileName(path);
    if (!kind) continue;  // not an asset: carried along, never looked up
    auto [it, fresh] = impl.assets.try_emplace(Key{*kind, AssetNameOf(path)}, entry);
    if (!fresh)
      return Cat("The week pack holds two ", KindName(*kind), " files named \"", it->first.second,
                 "\" (", it->second.path, " and ", path, ") and was refused.");
  }
  return {};
}

// Whether the entry's data already matched its checksum as the archive arrived.
bool CheckedOnArrival(const Entry& e, const ZipStreamCheck* streamed) {
  if (!streamed || !e.stored_crc) return false;
  const ZipStreamCheck::Checked* c = streamed->Find(e.path);
  return c && c->crc == *e.stored_crc && c->size == e.size;
}

// One entry read whole (or seen whole on arrival) and within its budget.
std::string CheckEntry(zip_t* zip, const Entry& e, const PackBudgets& budgets,
                       const ZipStreamCheck* streamed) {
  auto kind = e.path.back() == '/' ? std::nullopt : KindFromFileName(e.path);
  if (!kind) kind = AssetKind::Text;  // not an asset: read for its checksum alone
  const bool probed = kind == AssetKind::Picture || kind == AssetKind::Audio;
  const std::string name = AssetNameOf(e.path);
  if (kind == AssetKind::Video) {
    if (std::string err = CheckAssetBudget(*kind, name, e.size, {}, {}, budgets); !err.empty())
      return err;
  }
  if (CheckedOnArrival(e, streamed)) {
    const ZipStreamCheck::Checked* seen = streamed->Find(e.path);
    if (!probed) return {};
    if (seen->probed) return CheckAssetBudget(*kind, name, e.size, seen->head, seen->tail, budgets);
  }
  Probe probe;
  if (std::string err = ReadEntry(zip, e, nullptr, probed ? &probe : nullptr); !err.empty())
    return err;
  if (!probed) return {};
  probe.Trim();
  return CheckAssetBudget(*kind, name, e.size, probe.head, probe.tail, budgets);
}

std::string DefaultName(const std::string& file) {
  return std::filesystem::path(file).stem().string();
}

}  // namespace

WeekPack::WeekPack(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

WeekPack::~WeekPack() { Unload(); }

std::shared_ptr<WeekPack> WeekPack::Open(const std::string& file, std::string* error,
                                         std::string name, const PackBudgets& budgets,
                                         const ZipStreamCheck* streamed) {
  auto fail = [&](std::string text) {
    if (error) *error = std::move(text);
    return std::shared_ptr<WeekPack>();
  };
  std::error_code ec;
  auto status = std::filesystem::status(file, ec);
  if (!std::filesystem::exists(status)) return fail(kMissing);
  // Never hand a fifo or device to the zip reader: it could block or read forever.
  if (!std::filesystem::is_regular_file(status)) return fail(kUnreadable);
  uint64_t archive_size = std::filesystem::file_size(file, ec);
  if (ec) return fail(kUnreadable);

  int code = 0;
  ZipPtr zip(zip_open(file.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code));
  if (!zip) return fail(OpenErrorText(code));

  auto impl = std::make_unique<Impl>();
  impl->zip = std::move(zip);
  impl->name = name.empty() ? DefaultName(file) : std::move(name);

  std::vector<Entry> all;
  if (std::string err = IndexEntries(*impl, archive_size, &all); !err.empty()) return fail(err);
  for (const Entry& e : all)
    if (std::string err = CheckEntry(impl->zip.get(), e, budgets, streamed); !err.empty())
      return fail(err);
  if (error) error->clear();
  return std::shared_ptr<WeekPack>(new WeekPack(std::move(impl)));
}

const std::string& WeekPack::Name() const { return impl_->name; }
bool WeekPack::IsLoaded() const { return impl_->zip != nullptr; }

std::shared_ptr<const PackAsset> WeekPack::Find(const std::string& name, AssetKind kind) {
  if (!impl_->zip) return nullptr;
  Key key{kind, name};
  auto it = impl_->assets.find(key);
  if (it == impl_->assets.end()) return nullptr;
  std::weak_ptr<PackAsset>& held = impl_->handed_out[key];
  if (auto alive = held.lock()) return alive;

  std::vector<std::byte> bytes;
  if (std::string err = ReadEntry(impl_->zip.get(), it->second, &bytes); !err.empty()) {
    // Checked whole at Open, so the file changed underneath us.
    Log::Error("Week pack asset could not be read: ", impl_->name, "/", it->second.path, ": ",
               err);
    return nullptr;
  }
  std::shared_ptr<PackAsset> asset(new PackAsset(name, kind, it->second.path, std::move(bytes)));
  held = asset;
  return asset;
}

std::vector<std::string> WeekPack::Names(AssetKind kind) const {
  std::vector<std::string> names;
  for (const auto& [key, entry] : impl_->assets)
    if (key.first == kind) names.push_back(key.second);
  return names;  // map order: sorted by name within a kind
}

void WeekPack::Unload() {
  for (auto& [key, held] : impl_->handed_out)
    if (auto asset = held.lock()) asset->Release();
  impl_->handed_out.clear();
  impl_->zip.reset();
}

}  // namespace brivo
