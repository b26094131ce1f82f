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

// The pack's name in its address, the last path component without query or fragment:
// "https://host/base/Android/07?x" -> "07". Every download backend names packs by it.
std::string PackNameFromAddress(const std::string& url);

// A week's two-digit name, "07", as packs, their folders and the log name weeks.
std::string WeekName(int week);

// Where the programme keeps week's pack, below a base address that ends in "/":
// base + "Android/07". The signed index and its signature lie beside the packs.
std::string PackAddress(const std::string& base, int week);
std::string PackIndexAddress(const std::string& base);
std::string PackIndexSignatureAddress(const std::string& base);

}  // namespace brivo
