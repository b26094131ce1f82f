// Opening a 20 MB week pack from the cache and taking its first picture; fetching 1, 10 and
// 70 MB packs over loopback through the download service and as a bare transfer versus the
// curl command line on the same file; the signature and archive checks on their own.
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
#include <map>
#include <random>
#include <thread>

#include "builder.h"
#include "pack_server.h"
#include "backends/curl/curl_download.h"
#include "packs/pack_signature.h"

// Each benchmark asks Fixture for a pack of its size, which Setup builds, signs and serves on
// first use, and then times one operation on it. Besides the library's own timing, the benchmarks
// that run per size append every pass, in milliseconds, to maps keyed by the size in MB. Once all
// have run, main takes the medians from those maps and prints each way of fetching as a multiple
// of curl's time. Fixtures are made before the timed loops and shared, so their cost stays out of
// the results.
extern char** environ;

namespace fs = std::filesystem;
using namespace brivo;

namespace {

// A week pack of about mb megabytes of incompressible media, signed, on a loopback server.
struct Setup {
  fs::path root;
  fs::path pack;  // root/site/Android/07
  uint64_t pack_size = 0;
  // Only the public key is filled in here; the budgets keep their defaults. Each Setup makes its
  // own key pair, so a pack verifies only with the trust of its own fixture.
  PackTrust trust;
  std::unique_ptr<testing::PackServer> server;

  explicit Setup(int mb) {
    char pattern[] = "/tmp/brivo-pack-bench-XXXXXX";
    root = ::mkdtemp(pattern);
    fs::path week = root / "week";
    // The fixed seed gives the same bytes on every run, so results from different runs compare.
    std::mt19937_64 rng(7);
    auto write = [&](const fs::path& file, size_t size) {
      fs::create_directories(file.parent_path());
      std::string bytes(size, '\0');
      for (auto& c : bytes) c = static_cast<char>(rng());  // media do not compress
      std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(size));
    };
    auto numbered = [](const char* stem, int i, const char* ext) {
      std::string name = stem;  // appended step by step: gcc 12 warns falsely on "a" + str
      name += std::to_string(i);
      name += ext;
      return name;
    };
    write(week / "week_07.xml", 2000);
    // Four clips carry most of the size, as in a real week.
    const size_t clip = (static_cast<size_t>(mb) << 20) * 3 / 4 / 4;
    for (int i = 1; i <= 4; ++i) write(week / "Memory" / numbered("clip", i, ".mp4"), clip);
    const size_t rest = (static_cast<size_t>(mb) << 20) / 4;
    write(week / "Path/background.png", rest / 4);
    for (int i = 1; i <= 12; ++i) write(week / "Shuffle" / numbered("p", i, ".png"), rest / 24);
    write(week / "Path/path_description_07.ogg", rest / 4);
    pack = root / "site/Android/07";
    auto r = packer::BuildWeekPack(week, pack);
    if (!r.error.empty()) std::fprintf(stderr, "bench: %s\n", r.error.c_str());
    pack_size = r.archive_size;
    std::string secret, pub, error;
    MakePackKeyPair(&secret, &pub);
    trust.public_key = *ParsePackPublicKey(pub);
    if (!packer::SignPack(pack, secret, &error)) std::fprintf(stderr, "bench: %s\n", error.c_str());
    // The archive is built and signed by now, so the loose source files would only double the disk
    // space used.
    fs::remove_all(week);
    // The server's root is the site folder, so Url("Android/07") names the pack above. The cache
    // and output files of the benchmarks lie beside site, outside what is served.
    server = std::make_unique<testing::PackServer>((root / "site").string());
  }
  ~Setup() {
    // Members are destroyed after this body, so without the explicit reset the server would still
    // be running while its files are deleted.
    server.reset();
    fs::remove_all(root);
  }
};

// Returns the same Setup for a given size throughout the process, so repeated runs and main's
// summary do not build it again. The temporary folders go when the static map is destroyed at
// exit.
Setup& Fixture(int mb) {
  static std::map<int, std::unique_ptr<Setup>> setups;
  auto& s = setups[mb];
  if (!s) s = std::make_unique<Setup>(mb);
  return *s;
}

// Per pack size: the times each way of fetching took, for the closing summary.
std::map<int, std::vector<double>> our_ms, transfer_ms, curl_ms, verify_ms, open_ms;

// Takes a copy, so sorting leaves the recorded order alone. An even count gives the upper of the
// two middle values: with ten passes, v[5], the sixth smallest.
double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

double Since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

constexpr int kSizes[] = {1, 10, 70};

// Real time is used because fetching happens partly outside the calling thread, even in another
// process for curl. The fixed count avoids trial runs, which would also add samples to the maps.
void Sizes(benchmark::internal::Benchmark* b) {
  for (int mb : kSizes) b->Arg(mb);
  b->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
}

void BM_OpenCachedPackFirstPicture(benchmark::State& state) {
  Setup& s = Fixture(20);
  for (auto _ : state) {
    std::string error;
    auto pack = WeekPack::Open(s.pack.string(), &error);
    auto picture = pack ? pack->Find("background", AssetKind::Picture) : nullptr;
    if (!picture) state.SkipWithError(error.c_str());
    benchmark::DoNotOptimize(picture->bytes().data());
  }
  // The rate is based on the whole archive size, however much of it an open reads.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * s.pack_size));
}
BENCHMARK(BM_OpenCachedPackFirstPicture)->Unit(benchmark::kMillisecond)->Repetitions(15)
    ->ReportAggregatesOnly(true);

// The whole fetch: transfer, signature fetch and check, archive and budget checks, the syncs
// (behind the transfer, then before the rename), rename.
void BM_DownloadServiceLoopback(benchmark::State& state) {
  const int mb = static_cast<int>(state.range(0));
  Setup& s = Fixture(mb);
  CurlDownloadService service((s.root / "cache").string(), {}, s.trust);
  const std::string url = s.server->Url("Android/07");
  for (auto _ : state) {
    // Emptied before the clock starts, so each pass has to fetch again and the summary's figure
    // leaves out the clearing. The library's own figure includes it.
    service.ClearCache();
    auto start = std::chrono::steady_clock::now();
    auto request = service.Fetch(url, 0);
    while (!request->IsDone()) std::this_thread::sleep_for(std::chrono::microseconds(200));
    // The 200 microsecond polling adds up to about one sleep to each sample.
    our_ms[mb].push_back(Since(start));
    if (!request->Pack()) state.SkipWithError(request->Error().c_str());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * s.pack_size));
}
BENCHMARK(BM_DownloadServiceLoopback)->Apply(Sizes);

// The transfer alone, without the checks, the syncs behind it and the rename the service adds.
void BM_TransferOnlyLoopback(benchmark::State& state) {
  const int mb = static_cast<int>(state.range(0));
  Setup& s = Fixture(mb);
  std::string out = (s.root / "transfer-out").string();
  const std::string url = s.server->Url("Android/07");
  std::atomic<bool> cancel{false};
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    // Truncating makes each pass write the file from empty; opening and closing it count in the
    // time.
    int fd = ::open(out.c_str(), O_CREAT | O_TRUNC | O_WRONLY | O_CLOEXEC, 0644);
    TransferResult r = TransferToFile(url, fd, 0, {}, {}, cancel, {});
    ::close(fd);
    transfer_ms[mb].push_back(Since(start));
    if (!r.error.empty()) state.SkipWithError(r.error.c_str());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * s.pack_size));
}
BENCHMARK(BM_TransferOnlyLoopback)->Apply(Sizes);

void BM_CurlCommandLineLoopback(benchmark::State& state) {
  const int mb = static_cast<int>(state.range(0));
  Setup& s = Fixture(mb);
  std::string out = (s.root / "curl-out").string();
  std::string url = s.server->Url("Android/07");
  std::vector<std::string> args = {BRIVO_CURL_TOOL, "-s", "-o", out, url};
  // These pointers refer to the strings in args, which must stay alive and unchanged while argv is
  // used. The list has to end in a null pointer.
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    pid_t pid;
    int status = 0;
    // waitpid runs only if the spawn succeeded and pid is set. A nonzero status covers both an
    // error exit and death by a signal. The time includes starting the process and its exit.
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0 ||
        waitpid(pid, &status, 0) < 0 || status != 0)
      state.SkipWithError("curl failed");
    curl_ms[mb].push_back(Since(start));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * s.pack_size));
}
BENCHMARK(BM_CurlCommandLineLoopback)->Apply(Sizes);

// The checks a fetched pack passes before it is cached, one by one.
void BM_VerifySignature(benchmark::State& state) {
  const int mb = static_cast<int>(state.range(0));
  Setup& s = Fixture(mb);
  // Read once, outside the loop, so only the check itself is timed.
  std::ifstream in(s.pack.string() + ".sig", std::ios::binary);
  std::string sig((std::istreambuf_iterator<char>(in)), {});
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    std::string why = VerifyPackSignature(s.pack.string(), sig, s.trust.public_key);
    verify_ms[mb].push_back(Since(start));
    if (!why.empty()) state.SkipWithError(why.c_str());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * s.pack_size));
}
BENCHMARK(BM_VerifySignature)->Apply(Sizes);

void BM_OpenWithBudgets(benchmark::State& state) {
  const int mb = static_cast<int>(state.range(0));
  Setup& s = Fixture(mb);
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    std::string error;
    auto pack = WeekPack::Open(s.pack.string(), &error, "07", s.trust.budgets);
    open_ms[mb].push_back(Since(start));
    if (!pack) state.SkipWithError(error.c_str());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * s.pack_size));
}
BENCHMARK(BM_OpenWithBudgets)->Apply(Sizes);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  for (int mb : kSizes) {
    // A filter on the command line can leave some benchmarks out; without all three fetch times
    // there is nothing to compare.
    if (our_ms[mb].empty() || transfer_ms[mb].empty() || curl_ms[mb].empty()) continue;
    double size = static_cast<double>(Fixture(mb).pack_size) / (1024.0 * 1024.0);
    double curl = Median(curl_ms[mb]);
    // For example, 10 MB in 20 ms prints 500 MB/s, and 0.80 if curl took 25 ms.
    auto line = [&](const char* what, double ms) {
      std::printf("  %-48s %8.1f ms median, %6.0f MB/s, %.2f x curl's time\n", what, ms,
                  size / ms * 1000.0, ms / curl);
    };
    std::printf("pack of %.1f MB over loopback:\n", size);
    line("service fetch (transfer, signature, checks, fsync)", Median(our_ms[mb]));
    line("transfer only", Median(transfer_ms[mb]));
    line("curl command line", curl);
    if (!verify_ms[mb].empty() && !open_ms[mb].empty())
      std::printf("  checks: signature %.1f ms, archive and budgets %.1f ms\n",
                  Median(verify_ms[mb]), Median(open_ms[mb]));
  }
  return 0;
}
