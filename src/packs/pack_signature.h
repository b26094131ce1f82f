#pragma once
// Ed25519 signatures of week packs (libsodium). A pack "Android/NN" is signed as a whole
// file; its 64-byte detached signature lies beside it as "Android/NN.sig". Keys are kept as
// hex text: the secret key file is the broadcaster's, the public key is built into the app.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace brivo {

using PackPublicKey = std::array<uint8_t, 32>;
constexpr size_t kPackSignatureBytes = 64;

// 64 hex digits -> key; nullopt when the text is not one.
std::optional<PackPublicKey> ParsePackPublicKey(std::string_view hex);
std::string PackPublicKeyHex(const PackPublicKey& key);

// Empty when signature (raw bytes, as in the .sig file) is file's signature under key;
// otherwise a sentence a parent can read out to support.
std::string VerifyPackSignature(const std::string& file, std::string_view signature,
                                const PackPublicKey& key);

// The check of VerifyPackSignature over bytes as they arrive, so that a fetched pack is
// not read back for it. Restart when the bytes start again from the first.
class PackSignatureCheck {
 public:
  PackSignatureCheck(std::string_view signature, const PackPublicKey& key);
  ~PackSignatureCheck();
  PackSignatureCheck(const PackSignatureCheck&) = delete;
  PackSignatureCheck& operator=(const PackSignatureCheck&) = delete;

  void Restart();
  void Add(const void* data, size_t size);
  // Empty when the bytes added since the last Restart are signed; else the sentence of
  // VerifyPackSignature. Once: Restart before another.
  std::string Finish();
  // Whether this checks exactly that signature.
  bool Checks(std::string_view signature) const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// FileSha256 over bytes as they arrive: apart from the signature's hash, so that each can
// run on a thread of its own.
class Sha256Stream {
 public:
  Sha256Stream();
  ~Sha256Stream();
  Sha256Stream(const Sha256Stream&) = delete;
  Sha256Stream& operator=(const Sha256Stream&) = delete;

  void Restart();
  void Add(const void* data, size_t size);
  // As FileSha256 gives it, of the bytes added since the last Restart; empty when the hash
  // could not start.
  std::string Hex() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// The same for bytes in memory (the signed index of the packs).
std::string VerifySignedBytes(std::string_view bytes, std::string_view signature,
                              const PackPublicKey& key);
std::string SignBytes(std::string_view bytes, std::string_view secret_hex, std::string* error);

// SHA-256 of a whole file as 64 lower-case hex digits; empty when it cannot be read.
std::string FileSha256(const std::string& file);

// A new key pair as hex: secret (128 digits, libsodium's seed + public half) and public.
bool MakePackKeyPair(std::string* secret_hex, std::string* public_hex);

// The raw 64-byte signature of file under the secret key (hex); empty with error on failure.
std::string SignPackFile(const std::string& file, std::string_view secret_hex, std::string* error);

}  // namespace brivo
