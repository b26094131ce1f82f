// Week-pack archives: the bytes become a file that WeekPack::Open checks; every asset of an
// opened pack is then read, asked for twice, and released with the pack.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "fuzz_one.h"
#include "engine/log.h"
#include "packs/week_pack.h"

namespace {

using namespace brivo;

const std::string& PackPath() {
  static const std::string path =
      (std::filesystem::temp_directory_path() / ("brivo-fuzz-pack-" + std::to_string(::getpid()) + ".zip"))
          .string();
  return path;
}

}  // namespace

int FuzzOne(const uint8_t* data, size_t size) {
  static const bool quiet = (Log::SetStderr(false), true);
  (void)quiet;
  const std::string& path = PackPath();
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    FUZZ_CHECK(out.good());
  }
  std::string error;
  std::shared_ptr<WeekPack> pack = WeekPack::Open(path, &error);
  // The archive stays open through its descriptor; no file is left behind by a crash below.
  ::unlink(path.c_str());
  if (!pack) {
    FUZZ_CHECK(!error.empty());
    return 0;
  }
  FUZZ_CHECK(error.empty());
  std::vector<std::shared_ptr<const PackAsset>> held;
  for (AssetKind kind :
       {AssetKind::Picture, AssetKind::Text, AssetKind::Audio, AssetKind::Video, AssetKind::Material}) {
    for (const std::string& name : pack->Names(kind)) {
      std::shared_ptr<const PackAsset> a = pack->Find(name, kind);
      FUZZ_CHECK(a != nullptr);  // checked whole at Open
      FUZZ_CHECK(a->valid() && a->kind() == kind && a->name() == name);
      FUZZ_CHECK(IsSafeEntryName(a->entry()) && AssetNameOf(a->entry()) == name);
      unsigned sum = 0;
      for (std::byte b : a->bytes()) sum += static_cast<unsigned>(b);
      (void)sum;
      FUZZ_CHECK(pack->Find(name, kind) == a);
      held.push_back(std::move(a));
    }
  }
  pack->Find("", AssetKind::Text);
  pack->Unload();
  for (const auto& a : held) FUZZ_CHECK(!a->valid() && a->bytes().empty());
  FUZZ_CHECK(!pack->IsLoaded());
  return 0;
}
