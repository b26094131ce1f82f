// brivo-pack [--force] WEEK_FOLDER OUT_FILE       one week pack
// brivo-pack [--force] --all RESOURCES_ROOT OUT_ROOT [--sign SECRET_KEY_FILE]
//                                        OUT_ROOT/Android/NN for every WeekPacks/NN,
//                                        rebuilding only packs whose sources changed,
//                                        and signing each into Android/NN.sig
// brivo-pack keygen SECRET_KEY_FILE PUBLIC_KEY_FILE   a new Ed25519 key pair (hex text);
//                                        keeps an existing pair
// brivo-pack sign SECRET_KEY_FILE PACK...            writes PACK.sig for each
// brivo-pack verify PUBLIC_KEY PACK...               checks PACK.sig (key as hex or a file)
// brivo-pack index SECRET_KEY_FILE PACKS_DIR         the signed index of PACKS_DIR/NN
//                                        (PACKS_DIR/index, index.sig): a changed pack's
//                                        version goes one up
// A week is checked as the validator checks it before it is packed; one with errors is
// refused with them, unless --force packs it anyway.
#include <CLI/CLI.hpp>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <filesystem>
#include <string>
#include <vector>

#include "builder.h"
#include "packs/pack_signature.h"
#if BRIVO_PACK_CHECKS
#include "validation/week_validator.h"
#endif

namespace fs = std::filesystem;
using namespace brivo;

namespace {

// Switches to MB at 1048576 bytes: 1572864 gives "1.5 MB", 512 gives "0.5 KB".
std::string Human(uint64_t bytes) {
  char buf[32];
  if (bytes >= 1024 * 1024)
    std::snprintf(buf, sizeof buf, "%.1f MB", static_cast<double>(bytes) / (1024.0 * 1024.0));
  else
    std::snprintf(buf, sizeof buf, "%.1f KB", static_cast<double>(bytes) / 1024.0);
  return buf;
}

#if BRIVO_PACK_CHECKS
// The week number in a folder or pack name ("07"), or 0.
int WeekNumber(const fs::path& p) {
  std::string n = p.filename().string();
  // "7" and "07" both give 7, while "week_07" is too long and gives 0. The digit test keeps stoi
  // from throwing.
  if (n.empty() || n.size() > 2 || n.find_first_not_of("0123456789") != std::string::npos) return 0;
  return std::stoi(n);
}

// The validator's checks of the week's own content (the built-in resources belong to the app
// and are checked by brivo-validate --resources). False when the week is not to be packed.
bool CheckWeek(const fs::path& folder, const fs::path& out, bool force) {
  int week = WeekNumber(folder);
  // The folder's name wins and the pack's name is the fallback: a folder "draft" packed to "07" is
  // checked as week 7.
  if (week == 0) week = WeekNumber(out);
  if (week == 0) {
    std::fprintf(stderr, "brivo-pack: %s: cannot tell the week (name the folder or the pack by its two-digit number)%s\n",
                 folder.string().c_str(), force ? "; packed unchecked (--force)" : "; not packed (--force packs it unchecked)");
    // Without a number the checks cannot run, so only --force lets the week through.
    return force;
  }
  ValidationReport r = ValidateWeek(week, *OpenWeekFolder(folder.string()), nullptr);
  if (r.ok()) return true;
  std::fprintf(stderr, "brivo-pack: %s: week %02d has %zu error(s)%s\n", folder.string().c_str(), week, r.errors.size(),
               force ? "; packed anyway (--force)" : "; not packed (--force packs it anyway)");
  // The errors are printed under --force too; only the return value differs.
  for (const std::string& e : r.errors) std::fprintf(stderr, "  error: %s\n", e.c_str());
  return force;
}
#else
// Built without the checks, each week passes and --force changes nothing.
bool CheckWeek(const fs::path&, const fs::path&, bool) { return true; }
#endif

// Checks, builds and reports one week; false means the reason is already on stderr. BuildAll turns
// list_entries off, which keeps its output to one line for a week that builds.
bool BuildOne(const fs::path& folder, const fs::path& out, bool list_entries, bool force) {
  if (!CheckWeek(folder, out, force)) return false;
  packer::BuildResult r = packer::BuildWeekPack(folder, out);
  if (!r.error.empty()) {
    std::fprintf(stderr, "brivo-pack: %s: %s\n", folder.string().c_str(), r.error.c_str());
    return false;
  }
  // Adds up the source sizes; the pack size printed beside it also holds the zip's own headers.
  uint64_t total = 0;
  for (const auto& e : r.entries) {
    total += e.size;
    if (list_entries)
      std::printf("  packed %s (%s, %llu bytes)\n", e.path.c_str(),
                  std::string(KindName(e.kind)).c_str(), static_cast<unsigned long long>(e.size));
  }
  for (const auto& s : r.skipped)
    if (list_entries) std::printf("  skipped %s (not an asset)\n", s.c_str());
  std::printf("%s: %zu assets, %llu bytes of content, pack %llu bytes (%s)\n",
              out.string().c_str(), r.entries.size(), static_cast<unsigned long long>(total),
              static_cast<unsigned long long>(r.archive_size), Human(r.archive_size).c_str());
  return true;
}

// Reports its own failure on stderr, so callers only have to count it.
bool Sign(const fs::path& pack, const std::string& secret) {
  std::string error;
  if (packer::SignPack(pack, secret, &error)) return true;
  std::fprintf(stderr, "brivo-pack: signing %s: %s\n", pack.string().c_str(), error.c_str());
  return false;
}

// An empty key_file means packs are built but not signed. A week that fails is counted and the
// others still run; the exit code is 1 if any failed.
int BuildAll(const fs::path& root, const fs::path& out_root, const fs::path& key_file, bool force) {
  std::string secret;
  if (!key_file.empty()) {
    std::string error;
    // The key is read before the first build, so an unreadable key file stops the run before any
    // pack is written.
    secret = packer::ReadKeyFile(key_file, &error);
    if (secret.empty()) {
      std::fprintf(stderr, "brivo-pack: %s\n", error.c_str());
      return 1;
    }
  }
  auto weeks = packer::WeekFolders(root);
  if (weeks.empty()) {
    std::fprintf(stderr, "brivo-pack: no week folders in %s\n", (root / "WeekPacks").c_str());
    return 1;
  }
  int failed = 0, built = 0;
  for (size_t i = 0; i < weeks.size(); ++i) {
    std::string week = weeks[i].filename().string();
    // The pack takes its folder's name, so WeekPacks/07 becomes Android/07.
    fs::path out = out_root / "Android" / week;
    std::printf("[%zu/%zu] week %s: ", i + 1, weeks.size(), week.c_str());
    if (!packer::NeedsRebuild(weeks[i], out)) {
      // A current pack can still lack a valid signature, for example when signing failed in the
      // run that built it or the key has changed. The check for an empty secret comes first,
      // because NeedsSignature derives the public key from it.
      bool sign = !secret.empty() && packer::NeedsSignature(out, secret);
      std::printf(sign ? "up to date, signed again\n" : "up to date\n");
      if (sign && !Sign(out, secret)) ++failed;
      continue;
    }
    // Brings out the "week NN:" prefix, which has no newline yet, before the build runs and before
    // any message on stderr.
    std::fflush(stdout);
    // Signing runs only after a successful build. A pack that was built but could not be signed
    // counts as failed, and the next run finds it up to date and signs it.
    if (BuildOne(weeks[i], out, false, force) && (secret.empty() || Sign(out, secret)))
      ++built;
    else
      ++failed;
  }
  // What is neither built nor failed was up to date: 52 weeks with 3 built and 1 failed leave 48.
  std::printf("%d built, %zu up to date, %d failed\n", built, weeks.size() - built - failed,
              failed);
  return failed ? 1 : 0;
}

// A pair is kept only when both files exist. With just one of them present, both are written anew,
// and signatures made with the earlier secret do not verify under the new public key.
int KeyGen(const fs::path& secret_file, const fs::path& public_file) {
  std::error_code ec;
  if (fs::exists(secret_file, ec) && fs::exists(public_file, ec)) {
    std::printf("key pair kept: %s\n", public_file.string().c_str());
    return 0;
  }
  std::string secret, pub;
  if (!MakePackKeyPair(&secret, &pub)) {
    std::fprintf(stderr, "brivo-pack: libsodium did not start\n");
    return 1;
  }
  // A bare file name has an empty parent path and needs no folder.
  if (!secret_file.parent_path().empty()) fs::create_directories(secret_file.parent_path(), ec);
  if (!public_file.parent_path().empty()) fs::create_directories(public_file.parent_path(), ec);
  {
    // Only the owner may read the secret key.
    int fd = ::open(secret_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    // The write must take the key and its newline in full; a short write counts as a failure. The
    // joined string lives until the end of this statement, so the pointer holds during the call.
    bool ok = fd >= 0 && ::write(fd, (secret + "\n").data(), secret.size() + 1) ==
                             static_cast<ssize_t>(secret.size() + 1);
    if (fd >= 0) ::close(fd);
    if (!ok) {
      std::fprintf(stderr, "brivo-pack: cannot write %s\n", secret_file.string().c_str());
      return 1;
    }
  }
  // Written after the secret, so a failure there leaves the public key file untouched.
  std::ofstream(public_file) << pub << "\n";
  std::printf("new key pair: secret %s, public %s\n%s\n", secret_file.string().c_str(),
              public_file.string().c_str(), pub.c_str());
  return 0;
}

// The key is read once for all packs. A pack that cannot be signed does not stop the rest, but
// makes the exit code 1.
int SignAll(const fs::path& key_file, const std::vector<std::string>& packs) {
  std::string error;
  std::string secret = packer::ReadKeyFile(key_file, &error);
  if (secret.empty()) {
    std::fprintf(stderr, "brivo-pack: %s\n", error.c_str());
    return 1;
  }
  int failed = 0;
  for (const auto& pack : packs) {
    if (Sign(pack, secret))
      std::printf("signed %s.sig\n", pack.c_str());
    else
      ++failed;
  }
  return failed ? 1 : 0;
}

// Exit codes: 0 when each signature holds, 1 when at least one fails, 2 when there is no usable
// key.
int VerifyAll(const std::string& key_arg, const std::vector<std::string>& packs) {
  std::string hex = key_arg, error;
  // The argument is tried as a hex key first and as a file name only if that fails. The file's own
  // error is not printed, since the message below covers both readings.
  if (!ParsePackPublicKey(hex)) hex = packer::ReadKeyFile(key_arg, &error);
  auto key = ParsePackPublicKey(hex);
  if (!key) {
    std::fprintf(stderr, "brivo-pack: %s is not a public key (64 hex digits) or a file of one\n",
                 key_arg.c_str());
    return 2;
  }
  int failed = 0;
  for (const auto& pack : packs) {
    std::ifstream in(pack + ".sig", std::ios::binary);
    std::string sig((std::istreambuf_iterator<char>(in)), {});
    // Reading through the buffer iterators leaves the stream's state alone, so it still tells
    // whether the file opened. An existing but empty signature file therefore goes to the
    // verifier, and a missing one gets its own message.
    std::string why = in || !sig.empty() ? VerifyPackSignature(pack, sig, *key)
                                         : std::string("no signature file");
    std::printf("%s: %s\n", pack.c_str(), why.empty() ? "signature ok" : why.c_str());
    failed += !why.empty();
  }
  return failed ? 1 : 0;
}

int IndexAll(const fs::path& key_file, const fs::path& dir) {
  std::string error;
  std::string secret = packer::ReadKeyFile(key_file, &error);
  if (secret.empty()) {
    std::fprintf(stderr, "brivo-pack: %s\n", error.c_str());
    return 1;
  }
  auto weeks = packer::WriteIndex(dir, secret, &error);
  // WriteIndex returns no weeks only on failure, a folder without packs included, so an empty list
  // is enough to detect it.
  if (weeks.empty()) {
    std::fprintf(stderr, "brivo-pack: %s\n", error.c_str());
    return 1;
  }
  int changed = 0;
  for (const auto& w : weeks) {
    if (w.changed) std::printf("week %02d: version %u (new bytes)\n", w.week, w.version);
    // Adds one for each changed week, new weeks at version 1 included. Weeks that are still listed
    // but whose pack is gone are not in this list, so neither count covers them.
    changed += w.changed;
  }
  std::printf("%s: %zu weeks, %d at a new version, signed into index.sig\n",
              (dir / "index").string().c_str(), weeks.size(), changed);
  return 0;
}

}  // namespace

// Parses the command line and hands over to one function, whose result is the exit code. The
// options write into the local variables here, which must outlive the parsing.
int main(int argc, char** argv) {
  CLI::App cli{"brivo-pack: turns a week folder into a week pack, or every week into the server layout"};
  // A subcommand is optional, because a plain build is given by SOURCE and OUT alone.
  cli.require_subcommand(0, 1);
  bool all = false;
  std::string source, out, sign_key;
  bool force = false;
  cli.add_flag("--force", force, "Pack a week even when the validator's checks find errors");
  cli.add_flag("--all", all, "SOURCE is a resources folder: build OUT/Android/NN for every WeekPacks/NN whose sources changed");
  cli.add_option("--sign", sign_key, "With --all: sign each pack with this secret key file (Android/NN.sig)");
  cli.add_option("SOURCE", source, "Week folder (with --all: resources folder)");
  cli.add_option("OUT", out, "Week pack file (with --all: server folder)");

  // Several subcommands share these variables; at most one subcommand is accepted per run, so they
  // cannot overwrite each other.
  std::string secret_file, public_file, key;
  std::vector<std::string> packs;
  CLI::App* keygen = cli.add_subcommand("keygen", "A new Ed25519 key pair (hex text); keeps an existing pair");
  keygen->add_option("SECRET_KEY_FILE", secret_file)->required();
  keygen->add_option("PUBLIC_KEY_FILE", public_file)->required();
  CLI::App* sign = cli.add_subcommand("sign", "Writes PACK.sig for each pack");
  sign->add_option("SECRET_KEY_FILE", secret_file)->required();
  sign->add_option("PACK", packs)->required();
  std::string packs_dir;
  CLI::App* index = cli.add_subcommand("index", "Writes the signed index of the packs in PACKS_DIR");
  index->add_option("SECRET_KEY_FILE", secret_file)->required();
  index->add_option("PACKS_DIR", packs_dir)->required();
  CLI::App* verify = cli.add_subcommand("verify", "Checks PACK.sig for each pack");
  verify->add_option("PUBLIC_KEY", key, "Public key as 64 hex digits, or a file of one")->required();
  verify->add_option("PACK", packs)->required();
  // Returns from main by itself on a bad command line and after --help.
  CLI11_PARSE(cli, argc, argv);

  // A subcommand converts to true when it was given on the command line.
  if (*keygen) return KeyGen(secret_file, public_file);
  if (*sign) return SignAll(secret_file, packs);
  if (*verify) return VerifyAll(key, packs);
  if (*index) return IndexAll(secret_file, packs_dir);
  // SOURCE and OUT are checked by hand; marking them as required would make the subcommands demand
  // them too.
  if (source.empty() || out.empty()) {
    std::fprintf(stderr, "%s", cli.help().c_str());
    return 2;
  }
  if (all) return BuildAll(source, out, sign_key, force);
  // Refused rather than ignored, since a single build does not sign and the pack would be left
  // without a signature.
  if (!sign_key.empty()) {
    std::fprintf(stderr, "brivo-pack: --sign goes with --all (sign one pack with: brivo-pack sign)\n");
    return 2;
  }
  return BuildOne(source, out, true, force) ? 0 : 1;
}
