// Loading and saving the progress record, as at start-up and after each game.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "core/completed_games_data.h"

namespace {

// Times one partly filled progress record in four ways: saved to and loaded from a file, and
// converted to and from text in memory, which shows how much of the file cases is conversion. The
// file benchmarks each work in a temporary Folder that lasts as long as the benchmark function,
// and HalfDone builds the record before the timed loop starts.
struct Folder {
  Folder() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "brivo-bench-XXXXXX").string();
    path = ::mkdtemp(tmpl.data()) ? tmpl : ".";
  }
  ~Folder() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  std::string path;
};

// The last argument cycles with e: 2, 3, 1, 2 for e = 1 to 4, so the record holds a mix of values.
brivo::CompletedGamesData HalfDone() {
  brivo::CompletedGamesData data;
  for (int e = 1; e <= 26; ++e) brivo::MarkGame(data, e, 1 + e % 3);
  return data;
}

void BM_LoadProgress(benchmark::State& state) {
  Folder folder;
  const std::string path = folder.path + "/completed.xml";
  // The file has to exist before the first load.
  HalfDone().saveXml(path);
  for (auto _ : state) benchmark::DoNotOptimize(brivo::CompletedGamesData::loadXml(path));
}

void BM_SaveProgress(benchmark::State& state) {
  Folder folder;
  const std::string path = folder.path + "/completed.xml";
  const brivo::CompletedGamesData data = HalfDone();
  // Each pass after the first saves over the file of the pass before.
  for (auto _ : state) data.saveXml(path);
}

void BM_ProgressToText(benchmark::State& state) {
  const brivo::CompletedGamesData data = HalfDone();
  for (auto _ : state) benchmark::DoNotOptimize(brivo::record::ToXml(data));
}

void BM_ProgressFromText(benchmark::State& state) {
  const std::string text = brivo::record::ToXml(HalfDone());
  for (auto _ : state) benchmark::DoNotOptimize(brivo::record::FromXml<brivo::CompletedGamesData>(text));
}

BENCHMARK(BM_LoadProgress)->Repetitions(9)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveProgress)->Repetitions(9)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ProgressToText)->Repetitions(9)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ProgressFromText)->Repetitions(9)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

}  // namespace
