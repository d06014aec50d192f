// Costs of the per-device log and of the settings store.
#include "platform/engine/Log.h"
#include "platform/engine/Settings.h"

#include <benchmark/benchmark.h>
#include <spdlog/sinks/null_sink.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

using qb::platform::Log;
using qb::platform::LogOptions;
using qb::platform::Settings;
namespace fs = std::filesystem;

LogOptions quiet() {
  LogOptions options;
  options.console = std::make_shared<spdlog::sinks::null_sink_mt>();
  return options;
}

// A debug line while the level is info: must cost next to nothing.
void BM_LogFilteredOut(benchmark::State& state) {
  Log log("master", quiet());
  int frame = 0;
  for (auto _ : state) {
    log.debug("frame {} took {:.2f} ms for '{}'", ++frame, 16.6, "stack_builder");
    benchmark::DoNotOptimize(frame);
  }
}
BENCHMARK(BM_LogFilteredOut);

// A line that is formatted and captured (console sink discards it).
void BM_LogCaptured(benchmark::State& state) {
  Log log("master", quiet());
  int frame = 0;
  for (auto _ : state) log.info("frame {} took {:.2f} ms for '{}'", ++frame, 16.6, "stack_builder");
}
BENCHMARK(BM_LogCaptured);

fs::path temp_dir() {
  std::string name = (fs::temp_directory_path() / "qb-settings-bench-XXXXXX").string();
  if (::mkdtemp(name.data()) == nullptr) std::abort();
  return name;
}

// Store of a typical size (a dozen keys) so the file and the parse are realistic.
void fill(Settings& s) {
  s.set_string("PlayerName", "Ann");
  s.set_string("GameMode", "MP");
  s.set_int("SoundVolume", 80);
  s.set_float("MusicVolume", 0.6f);
  for (int i = 0; i < 8; ++i) s.set_int("highscore_" + std::to_string(i), i * 1000);
}

// One write-through save: serialise, temp file, fsync, rename, fsync the folder.
void BM_SettingsSetInt(benchmark::State& state) {
  const fs::path dir = temp_dir();
  Log log("master", quiet());
  Settings s(dir / "settings.json", log);
  fill(s);
  std::int32_t score = 0;
  for (auto _ : state) s.set_int("highscore", ++score);
  fs::remove_all(dir);
}
BENCHMARK(BM_SettingsSetInt)->Unit(benchmark::kMicrosecond);

void BM_SettingsLoad(benchmark::State& state) {
  const fs::path dir = temp_dir();
  Log log("master", quiet());
  {
    Settings s(dir / "settings.json", log);
    fill(s);
  }
  for (auto _ : state) {
    Settings s(dir / "settings.json", log);
    benchmark::DoNotOptimize(s.size());
  }
  fs::remove_all(dir);
}
BENCHMARK(BM_SettingsLoad)->Unit(benchmark::kMicrosecond);

void BM_SettingsGet(benchmark::State& state) {
  Log log("master", quiet());
  Settings s(log);
  fill(s);
  for (auto _ : state) benchmark::DoNotOptimize(s.get_int("highscore_5"));
}
BENCHMARK(BM_SettingsGet);

}  // namespace

BENCHMARK_MAIN();
