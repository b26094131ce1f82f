/*
 * Turns the bytes of test clips into 48 kHz stereo floats and checks length, loudness, channel
 * balance and errors. Each clip comes from ClipBytes as a string, is viewed as bytes and goes
 * either through DecodeAudio in one call or through AudioStreamDecoder piece by piece, with the
 * whole decoding as the reference for the pieces. Tests skip themselves when the ffmpeg command
 * line is missing.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "media_clips.h"
#include "backends/ffmpeg/audio_decode.h"

namespace brivo::test {
namespace {

// The span points into the string and copies nothing, so the string has to outlive it; callers
// pass named strings, not temporaries.
std::span<const std::byte> AsBytes(const std::string& s) {
  return std::as_bytes(std::span(s.data(), s.size()));
}

float Peak(const std::vector<float>& samples) {
  float peak = 0;
  for (float s : samples) peak = std::max(peak, std::abs(s));
  return peak;
}

TEST(DecodeAudio, ClipsComeOutAs48kStereoOfTheirLength) {
  if (!ClipsAvailable()) GTEST_SKIP() << "ffmpeg command line missing";
  struct Case {
    const char* file;
    double seconds;
  };
  for (Case c : {Case{"tone.ogg", 1.5}, Case{"tone.wav", 1.0}, Case{"sound.mp4", 2.0}}) {
    SCOPED_TRACE(c.file);
    auto bytes = ClipBytes(c.file);
    ASSERT_TRUE(bytes);
    std::string error;
    auto pcm = DecodeAudio(AsBytes(*bytes), &error);
    ASSERT_TRUE(pcm) << error;
    EXPECT_EQ(pcm->sample_rate, 48000);
    EXPECT_EQ(pcm->channels, 2);
    EXPECT_EQ(pcm->samples.size() % 2, 0u);
    EXPECT_NEAR(pcm->length_seconds, c.seconds, 0.03);
    // Samples are interleaved, two floats to a frame: 1.5 s is 72000 frames, so 144000 floats, and
    // dividing by 2 and by 48000 gives 1.5 again.
    EXPECT_DOUBLE_EQ(pcm->length_seconds, pcm->samples.size() / 2.0 / 48000.0);
    EXPECT_GT(Peak(pcm->samples), 0.05f);  // a tone, not silence
    // Lossy decoding can overshoot full scale slightly, hence the small margin above 1.
    EXPECT_LE(Peak(pcm->samples), 1.01f);
  }
}

// Read a piece at a time, a clip gives the samples it gives decoded whole, whatever the
// pieces asked for, and then nothing more.
TEST(DecodeAudio, AStreamGivesTheWholeDecodingsSamplesInAnyPieces) {
  if (!ClipsAvailable()) GTEST_SKIP() << "ffmpeg command line missing";
  for (const char* file : {"tone.ogg", "tone.wav", "sound.mp4"}) {
    auto bytes = ClipBytes(file);
    ASSERT_TRUE(bytes);
    auto whole = DecodeAudio(AsBytes(*bytes), nullptr);
    ASSERT_TRUE(whole);
    // Pieces count frames, not floats. The largest, 1048576 frames, exceeds the longest clip here
    // (2 s, about 96000 frames), so its first read already comes back short.
    for (std::size_t piece : {std::size_t{1}, std::size_t{441}, std::size_t{4096}, std::size_t{1} << 20}) {
      SCOPED_TRACE(testing::Message() << file << ", pieces of " << piece);
      std::string error;
      auto stream = AudioStreamDecoder::Open(AsBytes(*bytes), &error);
      ASSERT_TRUE(stream) << error;
      std::vector<float> got, buffer(piece * 2);
      while (std::size_t n = stream->Read(buffer.data(), piece)) {
        got.insert(got.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(n * 2));
        if (n < piece) {
          EXPECT_EQ(stream->Read(buffer.data(), piece), 0u) << "fewer only at the end";
        }
      }
      EXPECT_TRUE(stream->error().empty()) << stream->error();
      // Sizes are compared first, so a lost or repeated tail shows up as a count; the samples must
      // then match exactly, with no tolerance.
      ASSERT_EQ(got.size(), whole->samples.size());
      EXPECT_TRUE(got == whole->samples);
    }
  }
}

TEST(DecodeAudio, MonoIsSpreadOverBothChannels) {
  if (!ClipsAvailable()) GTEST_SKIP() << "ffmpeg command line missing";
  auto bytes = ClipBytes("tone.ogg");
  auto pcm = DecodeAudio(AsBytes(*bytes), nullptr);
  ASSERT_TRUE(pcm);
  double diff = 0;
  for (std::size_t i = 0; i + 1 < pcm->samples.size(); i += 2)
    diff = std::max(diff, static_cast<double>(std::abs(pcm->samples[i] - pcm->samples[i + 1])));
  EXPECT_LT(diff, 1e-6);
}

TEST(DecodeAudio, InputWithoutSoundIsAnError) {
  if (!ClipsAvailable()) GTEST_SKIP() << "ffmpeg command line missing";
  struct Case {
    std::string bytes;
    const char* what;
  };
  Case cases[] = {{"", "empty"},
                  {*ClipBytes("notes.txt"), "text"},
                  {*ClipBytes("plain.mp4"), "video without sound"},
                  {ClipBytes("tone.ogg")->substr(0, 40), "cut off in its header"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Fresh for each case, so a message left by an earlier one can't satisfy the check below.
    std::string error;
    EXPECT_FALSE(DecodeAudio(AsBytes(c.bytes), &error));
    EXPECT_FALSE(error.empty());
  }
}

TEST(DecodeAudio, CutOffClipKeepsWhatDecodes) {
  if (!ClipsAvailable()) GTEST_SKIP() << "ffmpeg command line missing";
  auto bytes = ClipBytes("tone.wav");
  // The header is small and the sound evenly spread over the bytes, so half the file holds about
  // half of the 1.0 s.
  std::string half = bytes->substr(0, bytes->size() / 2);
  std::string error;
  auto pcm = DecodeAudio(AsBytes(half), &error);
  ASSERT_TRUE(pcm) << error;
  EXPECT_NEAR(pcm->length_seconds, 0.5, 0.03);
}

}  // namespace
}  // namespace brivo::test
