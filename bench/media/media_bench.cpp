// Decoding costs of the FFmpeg backend, on clips made with the ffmpeg command line at start:
// decode and RGBA conversion per frame, Play to first picture, memory of eight prepared
// players, and our decoding speed against the ffmpeg command line on the same file.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "backends/ffmpeg/av_input.h"
#include "backends/ffmpeg/ffmpeg_backend.h"
#include "backends/ffmpeg/ffmpeg_video_source.h"
#include "backends/ffmpeg/video_playback.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int kSeconds = 8;
constexpr int kFps = 25;
constexpr int kFrames = kSeconds * kFps;

struct Clips {
  Clips() {
    dir = fs::temp_directory_path() / ("brivo_media_bench_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    ok = Make("sd.mp4", 854, 480) && Make("hd.mp4", 1920, 1080) && Make("small.mp4", 640, 360);
  }
  ~Clips() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  bool Make(const std::string& name, int w, int h) {
    std::ostringstream cmd;
    cmd << "ffmpeg -hide_banner -loglevel error -nostdin -y -f lavfi -i testsrc2=s=" << w << "x" << h
        << ":r=" << kFps << ":d=" << kSeconds << " -f lavfi -i sine=frequency=440:duration=" << kSeconds
        << " -c:v libx264 -preset veryfast -pix_fmt yuv420p -c:a aac -shortest \"" << Path(name)
        << "\" > /dev/null 2>&1";
    return std::system(cmd.str().c_str()) == 0;
  }
  std::string Path(const std::string& name) const { return (dir / name).string(); }
  std::shared_ptr<const std::string> Bytes(const std::string& name) const {
    std::ifstream in(Path(name), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return std::make_shared<const std::string>(s.str());
  }
  fs::path dir;
  bool ok = false;
};

const Clips& TheClips() {
  static Clips clips;
  return clips;
}

// Clip by benchmark argument: 0 854 x 480, 1 1920 x 1080, 2 640 x 360 (the sample clips' size).
const char* ClipName(int64_t arg) { return arg == 0 ? "sd.mp4" : arg == 1 ? "hd.mp4" : "small.mp4"; }
const char* SizeName(int64_t arg) { return arg == 0 ? "854x480" : arg == 1 ? "1920x1080" : "640x360"; }

bool Ready(benchmark::State& state) {
  if (TheClips().ok) return true;
  state.SkipWithError("could not make clips with the ffmpeg command line");
  return false;
}

// Wall time of decoding the whole clip through our source: demux, decode, RGBA.
double DecodeWholeClip(const std::shared_ptr<const std::string>& bytes) {
  auto t0 = Clock::now();
  auto source = brivo::FfmpegVideoSource::OpenMemory(bytes, nullptr);
  source->SetQueueDepth(brivo::VideoPlayback::kPlayingQueue);
  source->Start(0);
  for (int64_t n = 0; n < kFrames; ++n) benchmark::DoNotOptimize(source->FrameFor(n, 10s).frame);
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

void BM_DecodeAndConvert(benchmark::State& state) {
  if (!Ready(state)) return;
  auto bytes = TheClips().Bytes(ClipName(state.range(0)));
  for (auto _ : state) state.SetIterationTime(DecodeWholeClip(bytes));
  state.counters["frame_time"] =
      benchmark::Counter(kFrames, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.SetLabel(std::string(SizeName(state.range(0))) + " H.264");
}
BENCHMARK(BM_DecodeAndConvert)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The command line's own decoding time (its "rtime", without process start-up).
double CliSeconds(const std::string& path, const std::string& input_options,
                  const std::string& output_options) {
  std::string cmd = "ffmpeg -hide_banner -nostdin -benchmark " + input_options + " -i \"" + path +
                    "\" -an " + output_options + " -f null - 2>&1";
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return -1;
  std::string out;
  char buf[512];
  while (std::fgets(buf, sizeof buf, p)) out += buf;
  ::pclose(p);
  std::smatch m;
  if (!std::regex_search(out, m, std::regex("rtime=([0-9.]+)s"))) return -1;
  return std::stod(m[1]);
}

// range(1): 0 the command line as it comes (all cores, frame threads), 1 one thread,
// 2 one thread and conversion to RGBA as ours does, 3 as many decoding threads as ours
// uses for that clip. ours_per_cli > 1: we are slower.
void BM_SpeedAgainstCommandLine(benchmark::State& state) {
  if (!Ready(state)) return;
  const std::string name = ClipName(state.range(0));
  const int sizes[][2] = {{854, 480}, {1920, 1080}, {640, 360}};
  const int ours_threads = brivo::ff::VideoDecoderThreads(sizes[state.range(0)][0], sizes[state.range(0)][1]);
  const std::string input_options[] = {"", "-threads 1", "-threads 1", "-threads " + std::to_string(ours_threads)};
  const char* output_options[] = {"", "", "-pix_fmt rgba", ""};
  auto bytes = TheClips().Bytes(name);
  // Paired runs, each ours then the command line's: on a shared machine the load moves
  // between pairs far more than within one, so the median of the pairs' ratios is steady.
  std::vector<double> ours, cli, ratios;
  for (auto _ : state) {
    double a = DecodeWholeClip(bytes);
    double b = CliSeconds(TheClips().Path(name), input_options[state.range(1)],
                          output_options[state.range(1)]);
    if (b <= 0) {
      state.SkipWithError("no timing from the ffmpeg command line");
      return;
    }
    ours.push_back(a);
    cli.push_back(b);
    ratios.push_back(a / b);
    state.SetIterationTime(a);
  }
  state.counters["ours_ms"] = Median(ours) * 1e3;
  state.counters["cli_ms"] = Median(cli) * 1e3;
  state.counters["ours_per_cli"] = Median(ratios);
  state.counters["ours_per_cli_min"] = *std::min_element(ratios.begin(), ratios.end());
  state.counters["ours_per_cli_max"] = *std::max_element(ratios.begin(), ratios.end());
  const std::string modes[] = {"cli default threads", "cli 1 thread", "cli 1 thread + rgba",
                               "cli " + std::to_string(ours_threads) + " threads, as ours"};
  state.SetLabel(std::string(SizeName(state.range(0))) + ", " + modes[state.range(1)]);
}
BENCHMARK(BM_SpeedAgainstCommandLine)
    ->ArgsProduct({{0, 1, 2}, {0, 1, 2, 3}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(7);

// From Play on a prepared player to its first picture; range(1) = 0 measures a cold player
// (clip given, not prepared) for comparison.
void BM_PlayToFirstFrame(benchmark::State& state) {
  if (!Ready(state)) return;
  auto bytes = TheClips().Bytes(ClipName(state.range(0)));
  const bool prepared = state.range(1) == 1;
  for (auto _ : state) {
    brivo::VideoPlayback player;
    player.SetClip(brivo::FfmpegVideoSource::OpenMemory(bytes, nullptr));
    if (prepared) {
      player.Prepare();
      std::this_thread::sleep_for(100ms);  // the time the quiz leaves between prepare and play
    }
    auto t0 = Clock::now();
    player.Play();
    player.Update(0);  // virtual clock: returns with the frame decoded
    benchmark::DoNotOptimize(player.CurrentFrame().pixels);
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
  }
  state.SetLabel(std::string(state.range(0) == 0 ? "854x480" : "1920x1080") +
                 (prepared ? ", prepared" : ", not prepared"));
}
BENCHMARK(BM_PlayToFirstFrame)
    ->ArgsProduct({{0, 1}, {1, 0}})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(10);

long ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * ::sysconf(_SC_PAGESIZE);
}

// The quiz keeps seven players prepared and one playing; this is eight prepared ones.
void BM_EightPreparedPlayers(benchmark::State& state) {
  if (!Ready(state)) return;
  auto bytes = TheClips().Bytes(ClipName(state.range(0)));
  brivo::KeepPictureMemoryReturnable();  // as the app's backend sets the allocator up
  for (auto _ : state) {
    long rss_before = ResidentBytes();
    std::vector<std::unique_ptr<brivo::VideoPlayback>> players;
    for (int i = 0; i < 8; ++i) {
      auto p = std::make_unique<brivo::VideoPlayback>();
      p->SetClip(brivo::FfmpegVideoSource::OpenMemoryInBackground(bytes));  // as the app opens them
      p->Prepare();
      players.push_back(std::move(p));
    }
    // 300 ms of frames: a prepared player is not waited for; it takes its first picture at
    // an Update once decoded, and then lets its decoder go.
    for (int frame = 0; frame < 18; ++frame) {
      for (auto& p : players) p->Update(frame / 60.0);
      std::this_thread::sleep_for(std::chrono::microseconds(16667));
    }
    std::size_t queued = 0;
    for (auto& p : players) queued += p->BufferedBytes();
    state.counters["queued_MB"] = static_cast<double>(queued) / (1 << 20);
    state.counters["rss_delta_MB"] = static_cast<double>(ResidentBytes() - rss_before) / (1 << 20);
    state.SetIterationTime(0.3);
  }
  state.SetLabel(state.range(0) == 0 ? "854x480" : "1920x1080");
}
BENCHMARK(BM_EightPreparedPlayers)->Arg(0)->Arg(1)->UseManualTime()->Iterations(1);

}  // namespace
