/*
 * Builds the archives and asset bytes the pack tests open, and reads, writes and lists files for
 * them. WriteZip makes well-formed archives through libzip; ReadBytes, PatchDeclaredSize and
 * WriteBytes then let a test damage one in ways libzip would not produce. Png, Wav and Ogg make
 * just enough header for a size or length to be read, not playable media. Failures to write an
 * archive or to read or write a file throw, so a broken fixture is not mistaken for a refused
 * pack.
 */
#include "zip_fixtures.h"

#include <zip.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace fs = std::filesystem;

namespace brivo::testing {

void WriteZip(const std::string& path, const std::vector<FixtureEntry>& entries) {
  int code = 0;
  zip_t* zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  if (!zip) throw std::runtime_error("zip_open failed");
  for (const auto& e : entries) {
    // libzip puts the closing slash back itself, so "Path/" is passed as "Path".
    if (!e.name.empty() && e.name.back() == '/') {
      if (zip_dir_add(zip, e.name.substr(0, e.name.size() - 1).c_str(), 0) < 0)
        throw std::runtime_error("zip_dir_add failed");
      continue;
    }
    // libzip keeps the pointer until zip_close; entries outlive it.
    zip_source_t* src = zip_source_buffer(zip, e.data.data(), e.data.size(), 0);
    zip_int64_t i = zip_file_add(zip, e.name.c_str(), src, ZIP_FL_ENC_UTF_8);
    if (i < 0) throw std::runtime_error(std::string("zip_file_add failed: ") + e.name);
    // Stored entries keep their bytes verbatim in the archive, which lets a test find and flip one
    // by searching for its content.
    zip_set_file_compression(zip, static_cast<zip_uint64_t>(i),
                             e.deflate ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0);
  }
  // The entries' data is read and the archive written only here, so a failure can surface this
  // late.
  if (zip_close(zip) != 0) throw std::runtime_error("zip_close failed");
}

std::vector<FixtureEntry> WeekEntries() {
  return {
      {"week_07.xml", "<WeekData><Title>Semana 7</Title></WeekData>" + std::string(2000, ' '), true},
      {"Memory/", ""},
      {"Memory/pergunta.mp4", std::string(3000, 'v')},
      {"Memory/certo.mp4", std::string(1000, 'c')},
      {"Path/background.png", "\x89PNG background" + std::string(4000, 'b')},
      {"Path/image_1.png", "\x89PNG one"},
      {"Path/path_description_07.ogg", "OggS" + std::string(500, 'o')},
      {"Shuffle/apple.png", "\x89PNG apple"},
      {"Shuffle/shuffle_description_07.wav", "RIFF" + std::string(300, 'w')},
      {"Shuffle/notes.txt", "not an asset"},
  };
}

namespace {

// PNG numbers are big-endian: 1920 becomes 00 00 07 80. WAV and Ogg use the reverse order, from
// Le32.
std::string Be32(uint32_t v) {
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
          static_cast<char>(v)};
}
std::string Le32(uint32_t v) {
  return {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
          static_cast<char>(v >> 24)};
}
}  // namespace

std::string Png(uint32_t w, uint32_t h) {
  // The 13 is the length of IHDR's body: width, height and five more bytes. The checksum is a
  // dummy.
  return std::string("\x89PNG\r\n\x1a\n", 8) + Be32(13) + "IHDR" + Be32(w) + Be32(h) +
         std::string(5, '\0') + "crc!";
}
std::string Wav(uint32_t byte_rate, size_t data) {
  // One channel of 8 bits, so a sample is one byte and the sample rate equals the byte rate. The
  // explicit lengths keep the zero bytes, which would otherwise end the literals.
  std::string fmt = std::string("\x01\0\x01\0", 4) + Le32(byte_rate) + Le32(byte_rate) +
                    std::string("\x01\0\x08\0", 4);
  // 36 counts what follows the RIFF size field before the samples: 4 for WAVE, 24 for the fmt
  // chunk and 8 for the data header.
  return "RIFF" + Le32(static_cast<uint32_t>(36 + data)) + "WAVEfmt " + Le32(16) + fmt + "data" +
         Le32(static_cast<uint32_t>(data)) + std::string(data, '\x80');
}
// A first page with the Vorbis identification header and a last page at granule.
std::string Ogg(uint32_t rate, uint64_t granule, size_t middle) {
  std::string page = "OggS" + std::string(23, '\0') + "\x01\x1e" + "\x01vorbis" +
                     std::string(4, '\0') + "\x01" + Le32(rate) + std::string(13, '\0');
  // The 4 flags the end of the stream. The 64-bit granule goes in as two halves, low one first.
  std::string last = "OggS" + std::string("\0\x04", 2) + Le32(static_cast<uint32_t>(granule)) +
                     Le32(static_cast<uint32_t>(granule >> 32)) + std::string(13, '\0');
  return page + std::string(middle, 'o') + last + std::string(40, 'o');
}

std::string ReadBytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  if (!f) throw std::runtime_error("cannot read " + path);
  return {std::istreambuf_iterator<char>(f), {}};
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!f) throw std::runtime_error("cannot write " + path);
}

void PatchDeclaredSize(std::string* zip, uint32_t size, const std::string& prefix) {
  auto put32 = [&](size_t at) {
    for (int i = 0; i < 4; ++i) (*zip)[at + i] = static_cast<char>((size >> (8 * i)) & 0xff);
  };
  auto named = [&](size_t name_at) { return zip->compare(name_at, prefix.size(), prefix) == 0; };
  // Tries every offset instead of parsing, so entry data containing a header signature would be
  // patched too. The bound keeps a whole central header and the prefix inside the string; an empty
  // prefix matches every entry.
  for (size_t i = 0; i + 46 + prefix.size() <= zip->size(); ++i) {
    // The size sits 22 bytes into a local header and 24 into a central one, with the name at 30
    // and 46.
    if (std::memcmp(zip->data() + i, "PK\x03\x04", 4) == 0 && named(i + 30)) put32(i + 22);
    if (std::memcmp(zip->data() + i, "PK\x01\x02", 4) == 0 && named(i + 46)) put32(i + 24);
  }
}

std::vector<std::string> ListFiles(const std::string& dir) {
  std::vector<std::string> files;
  std::error_code ec;
  // A missing or unreadable folder ends the loop without throwing and gives the files found so
  // far. Folders are not listed, and sorting makes two listings comparable.
  for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
    if (!it->is_directory()) files.push_back(fs::relative(it->path(), dir).generic_string());
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace brivo::testing
