/*
 * Turns a week folder into a stored zip, signs finished packs into files beside them, and keeps a
 * signed index of pack versions. A build collects and sorts the sources, writes them to a
 * temporary file, opens that file as a pack and renames it into place. Signing and indexing read
 * the pack from disk by its path, so they come after the build. Signatures and the index also go
 * through a temporary name and a rename. Failures travel as text, in the build result or through
 * the error pointer.
 */
#include "builder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <map>
#include <system_error>

#include "engine/log.h"
#include "packs/pack_index.h"
#include "packs/pack_signature.h"
#include "packs/week_pack.h"

namespace fs = std::filesystem;

namespace brivo::packer {
namespace {

// Fixed entry times keep a pack's bytes a function of its sources alone.
constexpr time_t kEntryTime = 1577836800;  // 2020-01-01

// A file on its way into the archive: where it is read from, and its entry path relative to the
// week folder with forward slashes.
struct Source {
  fs::path file;
  std::string entry;
  AssetKind kind;
  uint64_t size;
};

// Returns the error text, empty on success. Files without an asset kind are only listed as
// skipped; an unfit entry name or a clash of names stops the whole build.
std::string Collect(const fs::path& folder, std::vector<Source>* sources,
                    std::vector<std::string>* skipped) {
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) return Cat("not a folder: ", folder.string());
  // An error while walking ends the loop and is reported after it, so a folder read halfway never
  // passes as complete.
  for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code ignored;
    if (!it->is_regular_file(ignored)) continue;
    std::string entry = fs::relative(it->path(), folder, ignored).generic_string();
    auto kind = KindFromFileName(entry);
    if (!kind) {
      skipped->push_back(entry);
      continue;
    }
    if (!IsSafeEntryName(entry)) return Cat("unsafe file name for a pack entry: ", entry);
    sources->push_back({it->path(), entry, *kind, it->file_size(ignored)});
  }
  if (ec) return Cat("cannot read ", folder.string(), ": ", ec.message());
  // Directory order differs between file systems; sorting by entry gives the archive one fixed
  // order.
  std::sort(sources->begin(), sources->end(),
            [](const Source& a, const Source& b) { return a.entry < b.entry; });
  std::sort(skipped->begin(), skipped->end());

  // The map points into the sources vector, so it is filled only after the last push_back and the
  // sort; either would leave the pointers on wrong elements.
  std::map<std::pair<AssetKind, std::string>, const Source*> seen;
  for (const Source& s : *sources) {
    // The key is kind and name together, so a picture and a file of another kind may share a name.
    auto [it, fresh] = seen.try_emplace({s.kind, AssetNameOf(s.entry)}, &s);
    if (!fresh)
      return Cat("two ", KindName(s.kind), " files named \"", AssetNameOf(s.entry), "\": ",
                 it->second->entry, " and ", s.entry, " (names must be unique per kind)");
  }
  return {};
}

// Returns the error text, empty on success. libzip reads the file contents in zip_close, not when
// an entry is added, so the sources must stay in place until then and read errors can surface
// there.
std::string WriteZip(const std::string& path, const std::vector<Source>& sources) {
  int code = 0;
  // The caller has already created an empty file at this path; truncating makes libzip start a new
  // archive whatever is there.
  zip_t* zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  if (!zip) {
    zip_error_t err;
    zip_error_init_with_code(&err, code);
    std::string text = Cat("cannot create ", path, ": ", zip_error_strerror(&err));
    zip_error_fini(&err);
    return text;
  }
  for (const Source& s : sources) {
    zip_source_t* src = zip_source_file(zip, s.file.c_str(), 0, -1);
    zip_int64_t index = src ? zip_file_add(zip, s.entry.c_str(), src, ZIP_FL_ENC_UTF_8) : -1;
    if (index < 0) {
      // A successful zip_file_add takes over the source; after a failure it still belongs to this
      // code and must be freed here.
      if (src) zip_source_free(src);
      std::string text = Cat("cannot add ", s.file.string(), ": ", zip_strerror(zip));
      zip_discard(zip);
      return text;
    }
    auto i = static_cast<zip_uint64_t>(index);
    zip_set_file_compression(zip, i, ZIP_CM_STORE, 0);
    zip_file_set_mtime(zip, i, kEntryTime, 0);
  }
  if (zip_close(zip) != 0) {
    // A failed zip_close leaves the archive open. Its message belongs to the archive, so it is
    // copied before zip_discard frees both.
    std::string text = Cat("cannot write ", path, ": ", zip_strerror(zip));
    zip_discard(zip);
    return text;
  }
  return {};
}

// The flags let the same call sync a file or, with O_DIRECTORY, a folder.
bool SyncPath(const std::string& path, int flags) {
  int fd = ::open(path.c_str(), flags | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

}  // namespace

// Until the rename only the temporary file is written, so a failure before it leaves an earlier
// pack at out_file as it was.
BuildResult BuildWeekPack(const fs::path& week_folder, const fs::path& out_file) {
  BuildResult result;
  std::vector<Source> sources;
  result.error = Collect(week_folder, &sources, &result.skipped);
  if (!result.error.empty()) return result;
  if (sources.empty()) {
    result.error = Cat("no assets in ", week_folder.string());
    return result;
  }

  // An absolute path has a parent even when out_file is a bare name such as "07".
  fs::path out = fs::absolute(out_file);
  std::error_code ec;
  fs::create_directories(out.parent_path(), ec);
  // The file lies beside the target because rename cannot cross file systems. For "/srv/07" the
  // pattern is "/srv/.07.XXXXXX", and mkostemp replaces the X's in place.
  std::string temp = Cat(out.parent_path().string(), "/.", out.filename().string(), ".XXXXXX");
  // mkostemp creates the file with mode 0600, hence the chmod to 0644 before the rename. Only the
  // name is needed afterwards, since libzip opens the file itself.
  int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) {
    result.error = Cat("cannot create a file in ", out.parent_path().string(), ": ",
                       std::strerror(errno));
    return result;
  }
  ::close(fd);

  // For failures once the temporary file exists: removes it and returns the result with the error
  // set.
  auto fail = [&](std::string text) {
    ::unlink(temp.c_str());
    result.error = std::move(text);
    return result;
  };
  if (std::string err = WriteZip(temp, sources); !err.empty()) return fail(err);
  // The reader's own checks: what the builder writes, the game must accept.
  std::string check;
  if (!WeekPack::Open(temp, &check)) return fail(Cat("the written pack does not open: ", check));
  // Synced before the rename, so that after a crash the final name does not stand for data that
  // never reached the disk.
  if (!SyncPath(temp, O_RDONLY)) return fail(Cat("cannot sync ", temp, ": ", std::strerror(errno)));
  ::chmod(temp.c_str(), 0644);
  if (::rename(temp.c_str(), out.c_str()) != 0)
    return fail(Cat("cannot rename to ", out.string(), ": ", std::strerror(errno)));
  // The rename is an entry in the folder, so the folder is synced too. The pack is already in
  // place, so the outcome does not change the result.
  SyncPath(out.parent_path().string(), O_RDONLY | O_DIRECTORY);

  for (const Source& s : sources) result.entries.push_back({s.entry, s.kind, s.size});
  result.archive_size = fs::file_size(out, ec);
  return result;
}

// Whatever cannot be read counts as a reason to rebuild. Only a strictly newer time counts as a
// change, and files the build would skip count as well.
bool NeedsRebuild(const fs::path& week_folder, const fs::path& out_file) {
  std::error_code ec;
  auto built = fs::last_write_time(out_file, ec);
  if (ec) return true;
  // Folders count too: a removed or renamed file changes its folder's time.
  if (fs::last_write_time(week_folder, ec) > built || ec) return true;
  for (fs::recursive_directory_iterator it(week_folder, ec), end; !ec && it != end;
       it.increment(ec)) {
    std::error_code e;
    if (it->last_write_time(e) > built || e) return true;
  }
  // A walk that broke off has not seen everything, so it asks for a rebuild.
  return static_cast<bool>(ec);
}

std::string ReadKeyFile(const fs::path& file, std::string* error) {
  std::ifstream in(file);
  if (!in) {
    *error = "cannot read the key file " + file.string();
    return {};
  }
  // Takes the first word only, which drops the newline that keygen writes after the key.
  std::string word;
  in >> word;
  return word;
}

// Signs the bytes on disk now, so a pack rebuilt later needs a new signature.
bool SignPack(const fs::path& pack, const std::string& secret_hex, std::string* error) {
  std::string sig = SignPackFile(pack.string(), secret_hex, error);
  if (sig.empty()) return false;
  fs::path out = pack.string() + ".sig";
  fs::path temp = out.string() + ".tmp";
  {
    // The inner block closes the stream before the rename, so buffered bytes are written out
    // first.
    std::ofstream f(temp, std::ios::binary | std::ios::trunc);
    f.write(sig.data(), static_cast<std::streamsize>(sig.size()));
    if (!f) {
      *error = "cannot write " + temp.string();
      return false;
    }
  }
  std::error_code ec;
  fs::rename(temp, out, ec);
  if (ec) *error = "cannot write " + out.string() + ": " + ec.message();
  return !ec;
}

// The secret is 128 hex digits, 64 bytes; the half from digit 64 on is the public key.
bool NeedsSignature(const fs::path& pack, const std::string& secret_hex) {
  // libsodium's secret key is the seed followed by the public key.
  auto key = ParsePackPublicKey(std::string_view(secret_hex).substr(secret_hex.size() / 2));
  std::ifstream in(pack.string() + ".sig", std::ios::binary);
  if (!key || !in) return true;
  std::string sig((std::istreambuf_iterator<char>(in)), {});
  // Verification returns the reason for a failure, so an empty text means the signature holds.
  return !VerifyPackSignature(pack.string(), sig, *key).empty();
}

std::vector<fs::path> WeekFolders(const fs::path& resources_root) {
  std::vector<fs::path> weeks;
  std::error_code ec;
  // A missing WeekPacks folder gives an empty list, not an error.
  for (fs::directory_iterator it(resources_root / "WeekPacks", ec), end; !ec && it != end;
       it.increment(ec)) {
    std::error_code e;
    if (it->is_directory(e)) weeks.push_back(it->path());
  }
  std::sort(weeks.begin(), weeks.end());
  return weeks;
}

namespace {

// The index written before, so that versions go on from it; an empty one where there is none.
bool ReadOldIndex(const fs::path& index_file, PackIndex* index, std::string* error) {
  std::error_code ec;
  // No index yet is a normal first run: the index stays empty and new weeks start at version 1.
  if (!fs::exists(index_file, ec)) return true;
  std::ifstream in(index_file, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), {});
  std::string why;
  auto old = ParsePackIndex(text, &why);
  // An unreadable index stops the run; going on with an empty one would set versions back to 1.
  if (!old) {
    *error = index_file.string() + ": " + why + " (remove it to start the versions again)";
    return false;
  }
  *index = std::move(*old);
  return true;
}

// The week packs "01".."52" in the folder, in order.
std::vector<fs::path> WeekPackFiles(const fs::path& packs_dir, std::string* error) {
  std::vector<fs::path> packs;
  std::error_code ec;
  for (fs::directory_iterator it(packs_dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::string n = it->path().filename().string();
    // The digit test comes before stoi, which would throw on a name like "ab". "07" passes;
    // "07.sig", "index" and "53" do not.
    if (n.size() == 2 && n.find_first_not_of("0123456789") == std::string::npos && n != "00" &&
        std::stoi(n) <= 52 && it->is_regular_file())
      packs.push_back(it->path());
  }
  if (ec || packs.empty()) {
    *error = "no week packs (NN) in " + packs_dir.string();
    return {};
  }
  std::sort(packs.begin(), packs.end());
  return packs;
}

// Each pack into the index: a week whose bytes changed goes up one version.
bool IndexPacks(const std::vector<fs::path>& packs, PackIndex& index, std::vector<IndexedWeek>& weeks,
                std::string* error) {
  std::error_code ec;
  for (const fs::path& pack : packs) {
    const int week = std::stoi(pack.filename().string());
    PackIndexEntry e{week, 1, FileSha256(pack.string()), fs::file_size(pack, ec)};
    if (e.sha256.empty() || ec) {
      *error = "cannot read " + pack.string();
      return false;
    }
    auto old = index.find(week);
    bool changed = old == index.end() || old->second.sha256 != e.sha256;
    // A week listed at version 3 goes to 4 when its hash differs and stays at 3 when it matches.
    // An unlisted week keeps the initial 1 and counts as changed.
    if (old != index.end()) e.version = old->second.version + (changed ? 1 : 0);
    index[week] = e;
    weeks.push_back({week, e.version, changed});
  }
  return true;
}

// Whole or not at all: a reader never finds half a file.
bool WriteReplacing(const fs::path& file, const std::string& bytes, std::string* error) {
  fs::path temp = file;
  temp += ".new";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // The flush brings out write errors while the old file is still untouched.
    if (!out.flush()) {
      *error = "cannot write " + temp.string();
      return false;
    }
  }
  std::error_code ec;
  fs::rename(temp, file, ec);
  if (ec) {
    *error = "cannot write " + file.string() + ": " + ec.message();
    return false;
  }
  return true;
}

}  // namespace

std::vector<IndexedWeek> WriteIndex(const std::filesystem::path& packs_dir,
                                    const std::string& secret_hex, std::string* error) {
  PackIndex index;
  const fs::path index_file = packs_dir / "index";
  if (!ReadOldIndex(index_file, &index, error)) return {};
  const std::vector<fs::path> packs = WeekPackFiles(packs_dir, error);
  if (packs.empty()) return {};
  std::vector<IndexedWeek> weeks;
  // All packs are hashed and the text signed before anything is written, so a failure up to there
  // leaves the old index and signature alone.
  if (!IndexPacks(packs, index, weeks, error)) return {};
  const std::string text = FormatPackIndex(index);
  std::string signature = SignBytes(text, secret_hex, error);
  if (signature.empty()) return {};
  // The signature first: a client that finds the new index with the old signature refuses
  // it for now and asks again later, never the other way round.
  if (!WriteReplacing(packs_dir / "index.sig", signature, error) || !WriteReplacing(index_file, text, error))
    return {};
  return weeks;
}

}  // namespace brivo::packer
