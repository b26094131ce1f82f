#pragma once
// SHA-256 or SHA-512 over bytes given in pieces. Where the build has OpenSSL its code is
// used: it runs on the processor's SHA and vector instructions, several times faster than
// libsodium's portable C, which the browser build keeps.
#include <cstddef>
#include <memory>
#include <vector>

namespace brivo {

class ShaStream {
 public:
  enum class Kind { Sha256, Sha512 };
  explicit ShaStream(Kind kind);
  ~ShaStream();
  ShaStream(const ShaStream&) = delete;
  ShaStream& operator=(const ShaStream&) = delete;

  void Restart();
  void Add(const void* data, size_t size);
  // The digest (32 or 64 bytes) of the bytes added since the last Restart; the stream may
  // go on. Empty when the hash could not start.
  std::vector<unsigned char> Digest() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace brivo
