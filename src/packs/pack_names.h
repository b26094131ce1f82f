#pragma once
// How entries of a week pack are named: kind from the extension, the asset name that
// lookups use, and which entry names are refused as unsafe.
#include <optional>
#include <string>
#include <string_view>

#include "engine/assets.h"  // AssetKind

namespace brivo {

// .png picture, .xml text, .ogg/.wav audio, .mp4 video (extension case ignored);
// anything else is not an asset.
std::optional<AssetKind> KindFromFileName(std::string_view file);

// "picture", "text", "audio", "video".
std::string_view KindName(AssetKind kind);

// "Path/background.png" -> "background": assets are found by name alone.
std::string AssetNameOf(std::string_view entry);

// Relative, forward slashes only, no ".." or "." component, no empty component, no drive
// letter. Such a name can never point outside wherever the pack might be unpacked.
bool IsSafeEntryName(std::string_view entry);

}  // namespace brivo
