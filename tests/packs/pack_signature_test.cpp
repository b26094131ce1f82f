/*
 * Holds the streaming signature check and the streaming hash to the results of their whole-file
 * counterparts. Packs are made from seeded noise, signed with a key pair made for the run, and
 * then damaged in the bytes, the signature or the key. Each case goes through both ways of
 * checking and must give the same verdict text, where an empty string means accepted. The
 * streaming objects are first fed stray bytes and restarted, so what an earlier try left behind
 * would show up as a wrong result.
 */
#include "packs/pack_signature.h"

#include <gtest/gtest.h>

#include <random>

#include "support/temp_dir.h"
#include "zip_fixtures.h"

namespace brivo {
namespace {

constexpr const char* kMismatch =
    "The week pack's signature does not match (the pack was changed or does not come from the "
    "programme) and it was refused.";
constexpr const char* kWrongLength =
    "The week pack's signature is damaged (it has the wrong length) and the pack was refused.";

// The same size and seed give the same bytes on each run, so a failure can be repeated; another
// seed gives other bytes.
std::string Noise(size_t size, uint64_t seed) {
  std::mt19937_64 rng(seed);
  std::string bytes(size, '\0');
  for (auto& c : bytes) c = static_cast<char>(rng());
  return bytes;
}

// S + L: the same scalar, but not in its canonical form.
std::string WithUnreducedS(std::string sig) {
  static const uint8_t kOrder[32] = {0xed, 0xd3, 0xf5, 0x5c, 0x1a, 0x63, 0x12, 0x58,
                                     0xd6, 0x9c, 0xf7, 0xa2, 0xde, 0xf9, 0xde, 0x14,
                                     0,    0,    0,    0,    0,    0,    0,    0,
                                     0,    0,    0,    0,    0,    0,    0,    0x10};
  // Adds byte by byte from the least significant end, carrying upwards: 0xff + 0xed is 0x1ec,
  // which leaves 0xec and carries 1. Only the second half of the signature, bytes 32 to 63, is
  // touched. A reduced S is below the order, so the sum is less than twice the order and no carry
  // is lost at the top.
  unsigned carry = 0;
  for (int i = 0; i < 32; ++i) {
    unsigned sum = static_cast<uint8_t>(sig[32 + i]) + kOrder[i] + carry;
    sig[32 + i] = static_cast<char>(sum & 0xff);
    carry = sum >> 8;
  }
  return sig;
}

// Feeds bytes in uneven pieces, as a transfer hands them over.
std::string Streamed(const std::string& bytes, const std::string& sig, const PackPublicKey& key) {
  PackSignatureCheck check(sig, key);
  check.Add("bytes of an earlier try", 23);
  check.Restart();
  // One round is 69643 bytes, so a pack of 300000 takes four rounds and then 1, 7, 4096 and a last
  // piece cut to 17324. An empty pack skips the loop, and Finish must judge it with nothing added
  // since the restart.
  const size_t pieces[] = {1, 7, 4096, 65536 + 3};
  size_t at = 0;
  for (size_t i = 0; at < bytes.size(); ++i) {
    size_t n = std::min(pieces[i % 4], bytes.size() - at);
    check.Add(bytes.data() + at, n);
    at += n;
  }
  return check.Finish();
}

// The check over arriving bytes must give the whole-file verdict in every case.
TEST(PackSignatureCheck, AgreesWithTheWholeFileCheck) {
  testing::TempDir dir;
  std::string secret, pub_hex, error;
  ASSERT_TRUE(MakePackKeyPair(&secret, &pub_hex));
  const PackPublicKey key = *ParsePackPublicKey(pub_hex);
  PackPublicKey other_key = key;
  // A single changed bit makes another key of the right length.
  other_key[5] ^= 0x20;
  const std::string pack = Noise(300'000, 1);
  testing::WriteBytes(dir / "pack", pack);
  testing::WriteBytes(dir / "empty", "");
  const std::string sig = SignPackFile(dir / "pack", secret, &error);
  // An empty file can be signed too, and its signature has to verify like any other.
  const std::string empty_sig = SignPackFile(dir / "empty", secret, &error);
  ASSERT_EQ(sig.size(), kPackSignatureBytes) << error;
  // Takes the string by value, so the good pack and signature stay unchanged for the cases that
  // follow.
  auto flipped = [](std::string s, size_t at) {
    s[at] = static_cast<char>(s[at] ^ 1);
    return s;
  };
  std::string small_order_r = sig;
  small_order_r.replace(0, 32, std::string("\x01") + std::string(31, '\0'));  // the identity
  struct Case {
    const char* label;
    std::string file, bytes, sig;
    PackPublicKey key;
    std::string verdict;
  } cases[] = {
      {"signed", "pack", pack, sig, key, ""},
      {"empty pack, signed", "empty", "", empty_sig, key, ""},
      {"a byte of the pack changed", "changed", flipped(pack, 150'000), sig, key, kMismatch},
      {"one byte short", "short", pack.substr(0, pack.size() - 1), sig, key, kMismatch},
      {"R changed", "pack", pack, flipped(sig, 3), key, kMismatch},
      {"S changed", "pack", pack, flipped(sig, 40), key, kMismatch},
      {"S not reduced", "pack", pack, WithUnreducedS(sig), key, kMismatch},
      {"R of small order", "pack", pack, small_order_r, key, kMismatch},
      {"another key", "pack", pack, sig, other_key, kMismatch},
      {"no key (the all-zero default)", "pack", pack, sig, PackPublicKey{}, kMismatch},
      {"signature too short", "pack", pack, sig.substr(0, 63), key, kWrongLength},
      {"no signature", "pack", pack, "", key, kWrongLength},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // Written afresh for each case, so the file on disk and the bytes streamed are the same even
    // where cases share a file name.
    testing::WriteBytes(dir / c.file, c.bytes);
    EXPECT_EQ(VerifyPackSignature(dir / c.file, c.sig, c.key), c.verdict);
    EXPECT_EQ(Streamed(c.bytes, c.sig, c.key), c.verdict);
  }
}

TEST(PackSignatureCheck, KnowsWhichSignatureItChecks) {
  const std::string sig = Noise(kPackSignatureBytes, 2);
  // Noise and an all-zero key will do here, because Checks only tells whether this is the
  // signature the object was made for, not whether it is valid.
  PackSignatureCheck check(sig, PackPublicKey{});
  EXPECT_TRUE(check.Checks(sig));
  EXPECT_FALSE(check.Checks(Noise(kPackSignatureBytes, 3)));
  EXPECT_FALSE(check.Checks(sig.substr(0, 63)));
  // A signature of the wrong length is not recognised even by the check that was made with it.
  EXPECT_FALSE(PackSignatureCheck(sig.substr(0, 63), PackPublicKey{}).Checks(sig.substr(0, 63)));
}

// The admit check's hash taken as the bytes come is the one taken from the file after.
TEST(Sha256Stream, MatchesTheFileHashInAnyPieces) {
  testing::TempDir dir;
  // The sizes sit around SHA-256's 64-byte block: 55 bytes is the most that fits in one block with
  // its padding (55 + 1 + 8 = 64), 64 fills a block exactly, and 65 runs one byte into the next.
  for (size_t size : {size_t{0}, size_t{1}, size_t{55}, size_t{64}, size_t{65}, size_t{300'000}}) {
    const std::string bytes = Noise(size, size + 9);
    testing::WriteBytes(dir / "pack", bytes);
    const std::string whole = FileSha256(dir / "pack");
    // Makes sure there is a full hash of 64 hex digits to compare with, so two empty results
    // cannot pass as a match.
    ASSERT_EQ(whole.size(), 64u);
    // Pieces of 63 bytes drift against the 64-byte blocks, while 1 << 20 is more than the largest
    // input and hands it over in one call.
    for (size_t piece : {size_t{1}, size_t{63}, size_t{4096}, size_t{1} << 20}) {
      SCOPED_TRACE(::testing::Message() << size << " bytes in pieces of " << piece);
      Sha256Stream stream;
      stream.Add("bytes of an earlier try", 23);
      stream.Restart();
      // Size 0 adds nothing after the restart, so the stream must then give the hash of the empty
      // file.
      for (size_t at = 0; at < bytes.size(); at += piece)
        stream.Add(bytes.data() + at, std::min(piece, bytes.size() - at));
      EXPECT_EQ(stream.Hex(), whole);
      EXPECT_EQ(stream.Hex(), whole);  // asking twice changes nothing
    }
  }
}

}  // namespace
}  // namespace brivo
