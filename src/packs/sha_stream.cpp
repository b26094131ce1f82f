/*
 * Computes SHA-256 or SHA-512 over pieces of data, with OpenSSL when BRIVO_OPENSSL_HASH is defined
 * and libsodium otherwise. In both builds the constructor starts the hash, Add feeds it and Digest
 * finishes a copy of the running state, so more bytes may follow. An empty digest means failure,
 * never a hash of no bytes.
 */
#include "packs/sha_stream.h"

#ifdef BRIVO_OPENSSL_HASH
#include <openssl/evp.h>
#else
#include <sodium.h>
#endif

namespace brivo {

#ifdef BRIVO_OPENSSL_HASH

struct ShaStream::State {
  const EVP_MD* md = nullptr;
  EVP_MD_CTX* ctx = nullptr;
  bool ok = false;
};

ShaStream::ShaStream(Kind kind) : state_(std::make_unique<State>()) {
  state_->md = kind == Kind::Sha256 ? EVP_sha256() : EVP_sha512();
  state_->ctx = EVP_MD_CTX_new();
  Restart();
}

ShaStream::~ShaStream() { EVP_MD_CTX_free(state_->ctx); }

void ShaStream::Restart() {
  // Begins a new hash in the same context and clears an earlier failure. Without a context ok
  // stays false, and OpenSSL is not called with null.
  state_->ok = state_->ctx && EVP_DigestInit_ex(state_->ctx, state_->md, nullptr) == 1;
}

void ShaStream::Add(const void* data, size_t size) {
  // A failure sticks until Restart; going on after a lost piece would give a digest of other data.
  if (state_->ok) state_->ok = EVP_DigestUpdate(state_->ctx, data, size) == 1;
}

std::vector<unsigned char> ShaStream::Digest() const {
  if (!state_->ok) return {};
  // 32 bytes for SHA-256, 64 for SHA-512.
  std::vector<unsigned char> out(static_cast<size_t>(EVP_MD_get_size(state_->md)));
  EVP_MD_CTX* copy = EVP_MD_CTX_new();
  unsigned int n = 0;
  const bool ok = copy && EVP_MD_CTX_copy_ex(copy, state_->ctx) == 1 &&
                  EVP_DigestFinal_ex(copy, out.data(), &n) == 1 && n == out.size();
  // Freeing null is allowed, so this also serves when the copy could not be made.
  EVP_MD_CTX_free(copy);
  if (!ok) out.clear();
  return out;
}

#else

// Both states are held, but only the one that kind selects is ever initialised or used.
struct ShaStream::State {
  Kind kind;
  bool ok = false;
  crypto_hash_sha256_state sha256;
  crypto_hash_sha512_state sha512;
};

ShaStream::ShaStream(Kind kind) : state_(std::make_unique<State>()) {
  state_->kind = kind;
  Restart();
}

ShaStream::~ShaStream() = default;

void ShaStream::Restart() {
  // Calling sodium_init repeatedly is fine: it returns 1 once the library is running.
  state_->ok = sodium_init() >= 0;
  if (!state_->ok) return;
  if (state_->kind == Kind::Sha256) crypto_hash_sha256_init(&state_->sha256);
  else crypto_hash_sha512_init(&state_->sha512);
}

void ShaStream::Add(const void* data, size_t size) {
  if (!state_->ok) return;
  const auto* p = static_cast<const unsigned char*>(data);
  if (state_->kind == Kind::Sha256) crypto_hash_sha256_update(&state_->sha256, p, size);
  else crypto_hash_sha512_update(&state_->sha512, p, size);
}

std::vector<unsigned char> ShaStream::Digest() const {
  if (!state_->ok) return {};
  if (state_->kind == Kind::Sha256) {
    std::vector<unsigned char> out(crypto_hash_sha256_BYTES);
    // The final call uses up the state it is given, so it works on a copy and the stream itself
    // can continue.
    crypto_hash_sha256_state copy = state_->sha256;
    crypto_hash_sha256_final(&copy, out.data());
    return out;
  }
  std::vector<unsigned char> out(crypto_hash_sha512_BYTES);
  crypto_hash_sha512_state copy = state_->sha512;
  crypto_hash_sha512_final(&copy, out.data());
  return out;
}

#endif

}  // namespace brivo
