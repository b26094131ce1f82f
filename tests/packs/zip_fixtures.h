#pragma once
// Small archives and folders for the pack tests, made with libzip or by patching bytes.
#include <cstdint>
#include <string>
#include <vector>

#include "support/temp_dir.h"  // TempDir

namespace brivo::testing {

struct FixtureEntry {
  std::string name;  // a name ending in "/" adds a folder entry
  std::string data;
  bool deflate = false;
};

void WriteZip(const std::string& path, const std::vector<FixtureEntry>& entries);

// A week's worth of entries in sub-folders, stored, plus one deflated record and a stray
// file that is no asset.
std::vector<FixtureEntry> WeekEntries();

// Asset bytes whose headers the budget checks read: a PNG's size, a WAV at byte_rate with
// data bytes, an Ogg (Vorbis at rate) whose last page ends at granule after middle bytes.
std::string Png(uint32_t w, uint32_t h);
std::string Wav(uint32_t byte_rate, size_t data);
std::string Ogg(uint32_t rate, uint64_t granule, size_t middle = 3000);

std::string ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::string& bytes);

// Rewrites the uncompressed size in the local and central headers of every entry whose
// name starts with prefix.
void PatchDeclaredSize(std::string* zip, uint32_t size, const std::string& prefix = {});

// Every file below dir, relative, sorted.
std::vector<std::string> ListFiles(const std::string& dir);

}  // namespace brivo::testing
