// How often the computer wins: 100 seeded matches of each game against the simple scripted player
// (testing::scripted_player). Prints one line per game: the computer's wins, losses and draws.
// A second argument keeps only the games whose name contains it.
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "bench/match/Matches.h"

int main(int argc, char** argv) {
  const int matches = argc > 1 ? std::atoi(argv[1]) : 100;
  if (matches < 1) {
    std::fprintf(stderr, "usage: qb_computer_win_rate [MATCHES [GAME]]  (MATCHES >= 1, default 100)\n");
    return 2;
  }
  const std::string only = argc > 2 ? argv[2] : "";
  int status = 0;
  for (const qb::bench::MatchEntry& e : qb::bench::matches()) {
    if (e.name.find(only) == std::string::npos) continue;
    std::map<qb::testing::Outcome, int> player;
    qb::testing::VsComputerMatch m = e.match;
    for (int seed = 1; seed <= matches; ++seed) {
      m.seed = static_cast<std::uint64_t>(seed);
      const qb::testing::VsComputerResult r = qb::testing::play_match_vs_computer(m);
      if (r.outcome == qb::testing::Outcome::None) {
        std::fprintf(stderr, "%s, seed %d: %s\n", e.name.c_str(), seed, r.why.c_str());
        status = 1;
      }
      ++player[r.outcome];
    }
    // The player's loss is the computer's win.
    const int won = player[qb::testing::Outcome::Lose];
    std::printf("%-12s computer won %3d, lost %3d, drew %3d of %d (win rate %.0f%%)\n", e.name.c_str(), won,
                player[qb::testing::Outcome::Win], player[qb::testing::Outcome::Draw], matches,
                100.0 * won / matches);
  }
  return status;
}
