#pragma once
// What one asset of a week pack may cost once it is used: a picture's decoded size, a
// sound's length, a clip's size. An archive can be small and sane and still hold a picture
// that decodes to gigabytes; these budgets refuse it when the pack opens.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/assets.h"

namespace brivo {

struct PackBudgets {
  uint64_t picture_decoded_bytes = uint64_t{64} << 20;  // width x height x 4
  double audio_seconds = 600;
  uint64_t clip_bytes = uint64_t{256} << 20;
  // How much of an entry's start and end the checks look at.
  static constexpr size_t kHeadBytes = 4096;
  static constexpr size_t kTailBytes = 72 * 1024;  // the last Ogg page, whatever its size
};

// Empty when the asset fits; otherwise a sentence naming it. head and tail are the first
// and last bytes of the entry (they overlap in a small one); size is its whole length. A
// header that cannot be read is left to the decoder, which refuses it.
std::string CheckAssetBudget(AssetKind kind, std::string_view name, uint64_t size,
                             std::string_view head, std::string_view tail,
                             const PackBudgets& budgets);

}  // namespace brivo
