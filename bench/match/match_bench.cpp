// A whole online match of each game, simulated as fast as it runs: the player's device and the
// computer's in one process on the in-process relay, a scripted player against the computer, no
// drawing. Reports milliseconds of real time per match and the match's virtual length.
#include <benchmark/benchmark.h>

#include <chrono>

#include "bench/match/Matches.h"

namespace {

void simulate(benchmark::State& state, qb::testing::VsComputerMatch match) {
  double virtual_seconds = 0.0;
  double frames = 0.0;
  std::uint64_t seed = 1;
  const auto started = std::chrono::steady_clock::now();
  for (auto _ : state) {
    match.seed = seed++;
    const qb::testing::VsComputerResult r = qb::testing::play_match_vs_computer(match);
    if (r.outcome == qb::testing::Outcome::None) {
      state.SkipWithError(r.why.c_str());
      return;
    }
    virtual_seconds += r.seconds;
    frames += static_cast<double>(r.frames);
  }
  const auto n = static_cast<double>(state.iterations());
  state.counters["match_s"] = virtual_seconds / n;  // virtual seconds, party start to result
  state.counters["frames"] = frames / n;
  // Real milliseconds per frame of both devices together (the player's and the computer's scene).
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
  state.counters["frame_ms"] = frames > 0.0 ? ms / frames : 0.0;
}

const bool registered = [] {
  for (const qb::bench::MatchEntry& e : qb::bench::matches()) {
    benchmark::RegisterBenchmark(("match/" + e.name).c_str(), simulate, e.match)
        ->Unit(benchmark::kMillisecond)
        ->MinTime(2.0);
  }
  return true;
}();

}  // namespace

BENCHMARK_MAIN();
