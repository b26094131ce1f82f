#pragma once
// One fuzz input. Each target file defines FuzzOne; libfuzzer_main.cpp hands it libFuzzer's
// inputs (Clang fuzz build), replay_main.cpp hands it files (the plain regression test).
// A finding is a sanitizer report or an abort; FuzzOne returns 0 otherwise.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

int FuzzOne(const uint8_t* data, size_t size);

// A property the code promises broke: stop like a crash so the input is kept.
#define FUZZ_CHECK(cond)                                                            \
  do {                                                                              \
    if (!(cond)) {                                                                  \
      std::fprintf(stderr, "%s:%d: fuzz check failed: %s\n", __FILE__, __LINE__, #cond); \
      std::abort();                                                                 \
    }                                                                               \
  } while (0)
