/*
 * Signs packs and checks their signatures and hashes, either over a whole file mapped into memory,
 * over bytes already in memory, or over a stream of pieces. The streamed signature check hashes as
 * data comes and leaves the curve arithmetic to Finish. Mind the two meanings of an empty string:
 * from the verifying calls it means success, from the signing and hashing calls it means failure.
 * Calls that go straight to libsodium's signing, verifying or whole-file hashing first ask Ready.
 */
#include "packs/pack_signature.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "packs/sha_stream.h"

namespace brivo {
namespace {

constexpr const char* kCannotCheck = "The week pack's signature could not be checked on this device.";
constexpr const char* kWrongLength =
    "The week pack's signature is damaged (it has the wrong length) and the pack was refused.";
constexpr const char* kMismatch =
    "The week pack's signature does not match (the pack was changed or does not come from the "
    "programme) and it was refused.";

bool Ready() {
  // sodium_init gives 0 the first time, 1 when already done and -1 on failure. The static keeps
  // the first answer, so a failed start is not tried again in this process.
  static const bool ok = sodium_init() >= 0;
  return ok;
}

// Takes exactly 2 * size digits, 64 for a 32-byte key. sodium_hex2bin stops at the first character
// that is not a hex digit, so got is compared as well.
bool FromHex(std::string_view hex, uint8_t* out, size_t size) {
  size_t got = 0;
  return hex.size() == 2 * size &&
         sodium_hex2bin(out, size, hex.data(), hex.size(), nullptr, &got, nullptr) == 0 &&
         got == size;
}

std::string ToHex(const uint8_t* bytes, size_t size) {
  // sodium_bin2hex also writes a closing NUL; the buffer has one place more for it, which pop_back
  // then removes.
  std::string hex(2 * size + 1, '\0');
  sodium_bin2hex(hex.data(), hex.size(), bytes, size);
  hex.pop_back();
  return hex;
}

// The whole file mapped read-only; an empty file maps to nothing.
class Mapped {
 public:
  // Failure shows only in ok(), which callers must ask before using data() or size(). The
  // descriptor stays open until the destructor, which also cleans up after an early return here.
  explicit Mapped(const std::string& file) {
    fd_ = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st;
    if (fd_ < 0 || ::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) return;
    size_ = static_cast<size_t>(st.st_size);
    // mmap refuses a length of 0, so an empty file counts as read without being mapped.
    if (size_ == 0) {
      ok_ = true;
      return;
    }
    void* p = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd_, 0);
    if (p == MAP_FAILED) return;
    data_ = static_cast<const uint8_t*>(p);
    ok_ = true;
  }
  ~Mapped() {
    if (data_) ::munmap(const_cast<uint8_t*>(data_), size_);
    if (fd_ >= 0) ::close(fd_);
  }
  Mapped(const Mapped&) = delete;
  Mapped& operator=(const Mapped&) = delete;
  bool ok() const { return ok_; }
  // For an empty file this is a valid pointer to no bytes rather than null.
  const uint8_t* data() const { return data_ ? data_ : reinterpret_cast<const uint8_t*>(""); }
  size_t size() const { return size_; }

 private:
  int fd_ = -1;
  const uint8_t* data_ = nullptr;
  size_t size_ = 0;
  bool ok_ = false;
};

}  // namespace

std::optional<PackPublicKey> ParsePackPublicKey(std::string_view hex) {
  PackPublicKey key{};
  if (!FromHex(hex, key.data(), key.size())) return std::nullopt;
  return key;
}

std::string PackPublicKeyHex(const PackPublicKey& key) { return ToHex(key.data(), key.size()); }

std::string VerifyPackSignature(const std::string& file, std::string_view signature,
                                const PackPublicKey& key) {
  static_assert(crypto_sign_BYTES == kPackSignatureBytes);
  if (!Ready()) return kCannotCheck;
  // The length is tested before the file is opened, because libsodium reads 64 bytes from the
  // signature whatever its real size.
  if (signature.size() != kPackSignatureBytes) return kWrongLength;
  Mapped m(file);
  if (!m.ok()) return "The week pack could not be read from storage.";
  if (crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature.data()),
                                  m.data(), m.size(), key.data()) != 0)
    return kMismatch;
  return {};
}

// Ed25519 verification split where libsodium keeps it whole: the hash of R, the key and
// the message runs as the bytes come, the curve arithmetic once at the end. R and the key
// must be points of the main subgroup and S below the group order: a signature made by
// the broadcaster's tool always is, and anything else is refused.
struct PackSignatureCheck::State {
  // False when libsodium did not start or the signature has the wrong length. Restart and Add then
  // do nothing, and Finish tells the two causes apart by asking Ready again.
  bool usable = false;
  std::array<unsigned char, crypto_sign_BYTES> sig{};
  PackPublicKey key{};
  ShaStream hash{ShaStream::Kind::Sha512};
};

PackSignatureCheck::PackSignatureCheck(std::string_view signature, const PackPublicKey& key)
    : state_(std::make_unique<State>()) {
  state_->usable = Ready() && signature.size() == kPackSignatureBytes;
  // Copied only when the length fits: sig has room for exactly 64 bytes.
  if (state_->usable) std::copy(signature.begin(), signature.end(), state_->sig.begin());
  state_->key = key;
  // Primes the hash, so the first Add may follow construction directly.
  Restart();
}

PackSignatureCheck::~PackSignatureCheck() = default;

// Ed25519 hashes R, the public key and then the message, in that order. The first two must go in
// before any Add, or Finish would compute another hash and refuse a good signature.
void PackSignatureCheck::Restart() {
  if (!state_->usable) return;
  state_->hash.Restart();
  state_->hash.Add(state_->sig.data(), 32);  // R
  state_->hash.Add(state_->key.data(), state_->key.size());
}

void PackSignatureCheck::Add(const void* data, size_t size) {
  if (!state_->usable) return;
  state_->hash.Add(data, size);
}

bool PackSignatureCheck::Checks(std::string_view signature) const {
  // An unusable check matches no signature, not even the one it was made with. The cast matters
  // where char is signed: byte 0xFF would otherwise compare as -1 with 255.
  return state_->usable && signature.size() == state_->sig.size() &&
         std::equal(signature.begin(), signature.end(), state_->sig.begin(),
                    [](char a, unsigned char b) { return static_cast<unsigned char>(a) == b; });
}

std::string PackSignatureCheck::Finish() {
  if (!Ready()) return kCannotCheck;
  if (!state_->usable) return kWrongLength;
  const unsigned char* r = state_->sig.data();
  // The signature is R in bytes 0 to 31, then the scalar S in bytes 32 to 63.
  const unsigned char* s = r + 32;
  unsigned char wide[64] = {}, reduced[32], h[32], sb[32], ha[32], check[32];
  // The reduction takes 64 little-endian bytes, so S fills the low half and zeros the high half.
  // Reducing leaves S unchanged only when it is below the group order; S plus the order would name
  // the same curve point, giving one message a second accepted signature.
  std::copy(s, s + 32, wide);
  crypto_core_ed25519_scalar_reduce(reduced, wide);
  if (sodium_memcmp(reduced, s, 32) != 0) return kMismatch;  // S not below the order
  if (!crypto_core_ed25519_is_valid_point(r) ||
      !crypto_core_ed25519_is_valid_point(state_->key.data()))
    return kMismatch;
  std::vector<unsigned char> digest = state_->hash.Digest();
  // An empty digest means the hash failed on the way. That says nothing about the pack, so it is
  // reported as not checkable rather than as a mismatch.
  if (digest.size() != crypto_hash_sha512_BYTES) return kCannotCheck;
  // The 64-byte hash becomes the scalar h, again modulo the group order.
  crypto_core_ed25519_scalar_reduce(h, digest.data());
  // R == [S]B - [h]A, compared as encoded points.
  if (crypto_scalarmult_ed25519_base_noclamp(sb, s) != 0 ||
      crypto_scalarmult_ed25519_noclamp(ha, h, state_->key.data()) != 0 ||
      crypto_core_ed25519_sub(check, sb, ha) != 0 || sodium_memcmp(check, r, 32) != 0)
    return kMismatch;
  return {};
}

struct Sha256Stream::State {
  ShaStream hash{ShaStream::Kind::Sha256};
};

Sha256Stream::Sha256Stream() : state_(std::make_unique<State>()) {}

Sha256Stream::~Sha256Stream() = default;

void Sha256Stream::Restart() { state_->hash.Restart(); }

void Sha256Stream::Add(const void* data, size_t size) { state_->hash.Add(data, size); }

std::string Sha256Stream::Hex() const {
  std::vector<unsigned char> digest = state_->hash.Digest();
  // Hashing no bytes still gives 64 digits; only a failed hash gives an empty string.
  return digest.empty() ? std::string() : ToHex(digest.data(), digest.size());
}

std::string VerifySignedBytes(std::string_view bytes, std::string_view signature,
                              const PackPublicKey& key) {
  if (!Ready()) return "The signature could not be checked on this device.";
  // A wrong length shares the mismatch sentence here, unlike in VerifyPackSignature, and is tested
  // first so that the verifier never reads past a short signature.
  if (signature.size() != kPackSignatureBytes ||
      crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature.data()),
                                  reinterpret_cast<const unsigned char*>(bytes.data()),
                                  bytes.size(), key.data()) != 0)
    return "The signature does not match (changed, or not from the programme).";
  return {};
}

std::string SignBytes(std::string_view bytes, std::string_view secret_hex, std::string* error) {
  if (!Ready()) {
    *error = "libsodium did not start";
    return {};
  }
  // 64 bytes, hence the 128 hex digits asked for below.
  std::vector<unsigned char> sk(crypto_sign_SECRETKEYBYTES);
  if (!FromHex(secret_hex, sk.data(), sk.size())) {
    *error = "the secret key is not 128 hex digits";
    return {};
  }
  unsigned char sig[crypto_sign_BYTES];
  crypto_sign_detached(sig, nullptr, reinterpret_cast<const unsigned char*>(bytes.data()),
                       bytes.size(), sk.data());
  // sodium_memzero is not optimised away, as a plain memset just before the memory is freed could
  // be.
  sodium_memzero(sk.data(), sk.size());
  return std::string(reinterpret_cast<const char*>(sig), sizeof sig);
}

// An empty file is readable and gets the hash of no bytes; an empty result means that libsodium
// did not start or the file could not be mapped.
std::string FileSha256(const std::string& file) {
  if (!Ready()) return {};
  Mapped m(file);
  if (!m.ok()) return {};
  unsigned char h[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(h, m.data(), m.size());
  return ToHex(h, sizeof h);
}

bool MakePackKeyPair(std::string* secret_hex, std::string* public_hex) {
  if (!Ready()) return false;
  unsigned char pk[crypto_sign_PUBLICKEYBYTES], sk[crypto_sign_SECRETKEYBYTES];
  crypto_sign_keypair(pk, sk);
  *secret_hex = ToHex(sk, sizeof sk);
  *public_hex = ToHex(pk, sizeof pk);
  // Wipes the binary copy only; the hex text now belongs to the caller.
  sodium_memzero(sk, sizeof sk);
  return true;
}

std::string SignPackFile(const std::string& file, std::string_view secret_hex, std::string* error) {
  if (!Ready()) {
    *error = "libsodium did not start";
    return {};
  }
  std::vector<unsigned char> sk(crypto_sign_SECRETKEYBYTES);
  if (!FromHex(secret_hex, sk.data(), sk.size())) {
    *error = "the secret key is not 128 hex digits";
    return {};
  }
  Mapped m(file);
  if (!m.ok()) {
    *error = "cannot read " + file;
    // The key is already decoded at this point, so this early return has to wipe it too.
    sodium_memzero(sk.data(), sk.size());
    return {};
  }
  unsigned char sig[crypto_sign_BYTES];
  // The length pointer may be null, since a detached Ed25519 signature has a fixed 64 bytes.
  crypto_sign_detached(sig, nullptr, m.data(), m.size(), sk.data());
  sodium_memzero(sk.data(), sk.size());
  return std::string(reinterpret_cast<const char*>(sig), sizeof sig);
}

}  // namespace brivo
