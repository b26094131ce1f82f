/*
 * Checks how caption text becomes a list of timed cues, and how that list answers what to show at
 * a given moment. A table feeds whole files to ParseWebVtt and compares the cues kept, in time
 * order, and the number of blocks skipped. A broken cue costs only its own block, while a file
 * without a proper header is refused as a whole with an error text. The last test asks a parsed
 * track for its text at times on and around the cue borders.
 */
#include <gtest/gtest.h>

#include "content/webvtt.h"

namespace brivo {
namespace {

struct Case {
  const char* name;
  const char* file;
  std::vector<CaptionCue> cues;  // what is kept
  size_t skipped;                // broken cue blocks left out
};

// Hours may be left out of a timing, but minutes and seconds need two digits and milliseconds
// three. The end must lie after the start, and the arrow needs space around it.
const Case kCases[] = {
    {"plain", "WEBVTT\n\n00:00.300 --> 00:02.100\nO que procura o pato?\n", {{0.3, 2.1, "O que procura o pato?"}}, 0},
    {"header text, BOM, CRLF, identifiers and notes",
     "\xEF\xBB\xBFWEBVTT - pergunta\r\nKind: captions\r\n\r\nNOTE made by hand\r\nstill the note\r\n\r\n"
     "q1\r\n00:00:01.000 --> 00:00:02.500 align:center line:90%\r\nA bola\r\n\r\n\r\n"
     "00:03.000 --> 00:04.000\r\nO barco\r\n",
     {{1.0, 2.5, "A bola"}, {3.0, 4.0, "O barco"}}, 0},
    {"hours, two lines, tags and entities", "WEBVTT\n\n01:00:00.000 --> 01:00:01.250\n<v Ana>Olá &amp; <i>adeus</i></v>\n&lt;3\n",
     {{3600.0, 3601.25, "Olá & adeus\n<3"}}, 0},
    {"cues out of order are put in order", "WEBVTT\n\n00:05.000 --> 00:06.000\nB\n\n00:01.000 --> 00:02.000\nA\n",
     {{1, 2, "A"}, {5, 6, "B"}}, 0},
    {"broken cues are left out, good ones kept",
     "WEBVTT\n\n"
     "00:01.000 -> 00:02.000\nno arrow\n\n"          // a cue without a timing line
     "0:01.000 --> 00:02.000\none-digit minutes\n\n"  // timing not understood
     "00:61.000 --> 00:62.000\nseconds past 59\n\n"
     "00:01.00 --> 00:02.000\ntwo-digit milliseconds\n\n"
     "00:03.000 --> 00:02.000\nbackwards\n\n"
     "00:04.000 --> 00:04.000\nzero length\n\n"
     "00:05.000 --> 00:06.000\n\n"                   // no text: the block ends at the timing
     "99999999999:00:00.000 --> 99999999999:00:01.000\nbeyond any clip\n\n"
     "00:07.000-->00:08.000\nno spaces round the arrow\n\n"
     "00:09.000 --> 00:10.000\nkept\n",
     {{9, 10, "kept"}}, 9},
    {"an unclosed tag drops the rest of its line", "WEBVTT\n\n00:00.000 --> 00:01.000\nola <b\n", {{0, 1, "ola "}}, 0},
    {"header only", "WEBVTT\n", {}, 0},
};

TEST(WebVtt, CueFiles) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::string err;
    auto track = ParseWebVtt(c.file, &err);
    ASSERT_TRUE(track) << err;
    // Must stop the test on a mismatch, because the loop below indexes both lists by the expected
    // count.
    ASSERT_EQ(track->cues.size(), c.cues.size());
    for (size_t i = 0; i < c.cues.size(); i++) {
      EXPECT_DOUBLE_EQ(track->cues[i].start, c.cues[i].start) << i;
      EXPECT_DOUBLE_EQ(track->cues[i].end, c.cues[i].end) << i;
      EXPECT_EQ(track->cues[i].text, c.cues[i].text) << i;
    }
    EXPECT_EQ(track->skipped.size(), c.skipped);
  }
}

// The header has to be the first thing in the file, in capitals, and end as a word: a leading
// space or an X stuck to it is enough for refusal. A byte order mark with nothing after it is
// refused too.
TEST(WebVtt, FilesThatAreNotCaptionsAreRefused) {
  for (const char* file : {"", "\n", "WEBVTTX\n\n00:00.000 --> 00:01.000\nx\n", "webvtt\n", " WEBVTT\n",
                           "<?xml version=\"1.0\"?><MemoryGameSetup/>", "\xEF\xBB\xBF"}) {
    std::string err;
    EXPECT_FALSE(ParseWebVtt(file, &err)) << file;
    EXPECT_FALSE(err.empty());
  }
}

// A cue is shown from its start up to, but not including, its end. At 2.5 both cues are due and
// are joined by a line break in cue order; at 3.0 the first has just gone.
TEST(WebVtt, TextAtATimeShowsEveryCueDueAndNothingAtTheirEnds) {
  auto track = ParseWebVtt(
      "WEBVTT\n\n00:01.000 --> 00:03.000\nA pera\n\n00:02.000 --> 00:04.000\nO barco\n\n00:06.000 --> 00:07.000\nA bola\n");
  ASSERT_TRUE(track);
  const std::pair<double, const char*> at[] = {{0.0, ""},           {0.999, ""},     {1.0, "A pera"},
                                               {2.5, "A pera\nO barco"}, {3.0, "O barco"}, {4.0, ""},
                                               {6.5, "A bola"},     {7.0, ""},       {100, ""}};
  for (auto& [t, text] : at) EXPECT_EQ(track->TextAt(t), text) << t;
}

}  // namespace
}  // namespace brivo
