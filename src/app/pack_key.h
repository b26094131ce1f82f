#pragma once
// The Ed25519 public key (64 hex digits) the app checks week packs against; a build
// setting, written into a generated source by the build.
namespace brivo {
extern const char* const kPackPublicKeyHex;
}  // namespace brivo
