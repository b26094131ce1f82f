#include "backends/curl/watcher_thread.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace brivo {
namespace {

// Writes down what it is shown; "|" marks a restart.
class Recorder : public TransferWatcher {
 public:
  void Restart() override { seen += '|'; }
  void Add(const char* data, size_t size) override { seen.append(data, size); }
  std::string seen;
};

// Whatever the room between the transfer and the watcher, the watcher sees the same
// bytes and restarts in the same order.
TEST(WatcherThread, PassesBytesAndRestartsOnInOrder) {
  std::string expected;
  for (int i = 0; i < 3000; ++i) expected += std::to_string(i) + (i % 500 == 499 ? "|" : ",");
  expected += std::string(3 << 20, 'x');  // a piece larger than any item and any room
  for (size_t room : {size_t{1}, size_t{16}, size_t{1} << 20, size_t{64} << 20}) {
    SCOPED_TRACE(room);
    Recorder recorder;
    WatcherThread watcher(recorder, room);
    for (size_t at = 0; at < expected.size();) {
      size_t end = expected.find('|', at);
      if (end == at) {
        watcher.Restart();
        ++at;
        continue;
      }
      if (end == std::string::npos) end = expected.size();
      size_t n = std::min<size_t>(end - at, at % 7 == 0 ? 5 : 3 << 20);
      watcher.Add(expected.data() + at, n);
      at += n;
    }
    watcher.Drain();
    EXPECT_EQ(recorder.seen, expected);
  }
}

// Several watchers on threads of their own share the bytes: each sees all of them, restarts
// in their place, whatever the room.
TEST(WatcherThread, EveryWatcherSeesTheSameBytes) {
  std::string expected;
  for (int i = 0; i < 2000; ++i) expected += std::to_string(i) + (i % 300 == 299 ? "|" : ",");
  expected += std::string(3 << 20, 'y');
  for (size_t room : {size_t{1}, size_t{100}, size_t{64} << 20}) {
    SCOPED_TRACE(room);
    Recorder a, b, c;
    {
      WatcherThread watcher({&a, &b, &c}, room);
      for (size_t at = 0; at < expected.size();) {
        if (expected[at] == '|') {
          watcher.Restart();
          ++at;
          continue;
        }
        size_t end = std::min(expected.find('|', at), expected.size());
        size_t n = std::min<size_t>(end - at, at % 5 == 0 ? 3 : 2 << 20);
        watcher.Add(expected.data() + at, n);
        at += n;
      }
      watcher.Drain();
    }
    EXPECT_EQ(a.seen, expected);
    EXPECT_EQ(b.seen, expected);
    EXPECT_EQ(c.seen, expected);
  }
}

// Watchers are woken for pieces only once enough has gathered; Drain still hands them the
// last few bytes, however few.
TEST(WatcherThread, DrainHandsOverTheLastSmallPieces) {
  const std::vector<std::vector<std::string>> cases = {
      {"a"}, {"abc", "de"}, {std::string(1000, 'z'), "|", "after"}};
  for (const auto& pieces : cases) {
    std::string expected;
    for (const auto& p : pieces) expected += p;
    SCOPED_TRACE(expected.substr(0, 12));
    Recorder a, b;
    {
      WatcherThread watcher({&a, &b});
      for (const auto& p : pieces) {
        if (p == "|") watcher.Restart();
        else watcher.Add(p.data(), p.size());
      }
      watcher.Drain();
      EXPECT_EQ(a.seen, expected);
      EXPECT_EQ(b.seen, expected);
    }
  }
}

}  // namespace
}  // namespace brivo
