// Opening a 20 MB week pack from the cache and taking its first picture; fetching it over
// loopback through the download service versus the curl command line on the same file.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "builder.h"
#include "pack_server.h"
#include "platform/curl/curl_download.h"

extern char** environ;

namespace fs = std::filesystem;
using namespace brivo;

namespace {

struct Setup {
  fs::path root;
  fs::path pack;  // root/site/Android/07
  uint64_t pack_size = 0;
  std::unique_ptr<testing::PackServer> server;

  Setup() {
    char pattern[] = "/tmp/brivo-pack-bench-XXXXXX";
    root = ::mkdtemp(pattern);
    fs::path week = root / "week";
    std::mt19937_64 rng(7);
    auto write = [&](const fs::path& file, size_t size) {
      fs::create_directories(file.parent_path());
      std::string bytes(size, '\0');
      for (auto& c : bytes) c = static_cast<char>(rng());  // media do not compress
      std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(size));
    };
    write(week / "week_07.xml", 2000);
    auto numbered = [](const char* stem, int i, const char* ext) {
      std::string name = stem;  // appended step by step: gcc 12 warns falsely on "a" + str
      name += std::to_string(i);
      name += ext;
      return name;
    };
    for (int i = 1; i <= 4; ++i) write(week / "Memory" / numbered("clip", i, ".mp4"), 4 << 20);
    write(week / "Path/background.png", 600 << 10);
    for (int i = 1; i <= 12; ++i) write(week / "Shuffle" / numbered("p", i, ".png"), 250 << 10);
    write(week / "Path/path_description_07.ogg", 300 << 10);
    pack = root / "site/Android/07";
    auto r = packer::BuildWeekPack(week, pack);
    if (!r.error.empty()) std::fprintf(stderr, "bench: %s\n", r.error.c_str());
    pack_size = r.archive_size;
    server = std::make_unique<testing::PackServer>((root / "site").string());
  }
  ~Setup() {
    server.reset();
    fs::remove_all(root);
  }
};

Setup& Fixture() {
  static Setup setup;
  return setup;
}

std::vector<double> our_ms, transfer_ms, curl_ms;

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

void BM_OpenCachedPackFirstPicture(benchmark::State& state) {
  Setup& s = Fixture();
  for (auto _ : state) {
    std::string error;
    auto pack = WeekPack::Open(s.pack.string(), &error);
    auto picture = pack ? pack->Find("background", AssetKind::Picture) : nullptr;
    if (!picture) state.SkipWithError(error.c_str());
    benchmark::DoNotOptimize(picture->bytes().data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * s.pack_size));
}
BENCHMARK(BM_OpenCachedPackFirstPicture)->Unit(benchmark::kMillisecond)->Repetitions(15)
    ->ReportAggregatesOnly(true);

void BM_DownloadServiceLoopback(benchmark::State& state) {
  Setup& s = Fixture();
  CurlDownloadService service((s.root / "cache").string());
  const std::string url = s.server->Url("Android/07");
  for (auto _ : state) {
    service.ClearCache();
    auto start = std::chrono::steady_clock::now();
    auto request = service.Fetch(url, 0);
    while (!request->IsDone()) std::this_thread::sleep_for(std::chrono::microseconds(200));
    our_ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    if (!request->Pack()) state.SkipWithError(request->Error().c_str());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * s.pack_size));
}
BENCHMARK(BM_DownloadServiceLoopback)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

// The transfer alone, without the archive check, fsync and rename the service adds.
void BM_TransferOnlyLoopback(benchmark::State& state) {
  Setup& s = Fixture();
  std::string out = (s.root / "transfer-out").string();
  const std::string url = s.server->Url("Android/07");
  std::atomic<bool> cancel{false};
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    int fd = ::open(out.c_str(), O_CREAT | O_TRUNC | O_WRONLY | O_CLOEXEC, 0644);
    TransferResult r = TransferToFile(url, fd, 0, {}, {}, cancel, {});
    ::close(fd);
    transfer_ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    if (!r.error.empty()) state.SkipWithError(r.error.c_str());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * s.pack_size));
}
BENCHMARK(BM_TransferOnlyLoopback)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

void BM_CurlCommandLineLoopback(benchmark::State& state) {
  Setup& s = Fixture();
  std::string out = (s.root / "curl-out").string();
  std::string url = s.server->Url("Android/07");
  std::vector<std::string> args = {BRIVO_CURL_TOOL, "-s", "-o", out, url};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    pid_t pid;
    int status = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0 ||
        waitpid(pid, &status, 0) < 0 || status != 0)
      state.SkipWithError("curl failed");
    curl_ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * s.pack_size));
}
BENCHMARK(BM_CurlCommandLineLoopback)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (!our_ms.empty() && !transfer_ms.empty() && !curl_ms.empty()) {
    double mb = static_cast<double>(Fixture().pack_size) / (1024.0 * 1024.0);
    double curl = Median(curl_ms);
    auto line = [&](const char* what, double ms) {
      std::printf("  %-44s %7.1f ms median, %5.0f MB/s, %.2f x curl's time\n", what, ms,
                  mb / ms * 1000.0, ms / curl);
    };
    std::printf("pack of %.1f MB over loopback:\n", mb);
    line("service fetch (transfer, check, fsync, rename)", Median(our_ms));
    line("transfer only", Median(transfer_ms));
    line("curl command line", curl);
  }
  return 0;
}
