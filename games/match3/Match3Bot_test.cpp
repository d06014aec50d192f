// The computer against the scripted player: whole matches through "Play vs computer".
#include "games/match3/Match3Bot.h"

#include <gtest/gtest.h>

#include <map>

#include "games/match3/Scene.h"
#include "platform/engine/Device.h"
#include "testing/VsComputer.h"

namespace qb::games::match3 {
namespace {

// Seeds 1 to 20 each play one whole match, with Match3Bot's play on the scripted side too.
TEST(Match3Computer, TwentySeededMatchesEndWithBothOutcomes) {
  std::map<testing::Outcome, int> seen;
  for (std::uint64_t seed = 1; seed <= 20; ++seed) {
    testing::VsComputerMatch m;
    m.scene = kBuildIndex;
    m.seed = seed;
    // Steps of 0.05 s, so even the bot's shortest reaction of 0.35 s spans about seven frames.
    m.frame_seconds = 1.0f / 20.0f;
    m.setup = [](platform::Device& d) { register_scene(d.scenes()); };
    m.player = testing::scripted_player<Match3Bot>;
    const testing::VsComputerResult r = testing::play_match_vs_computer(m);
    ASSERT_NE(r.outcome, testing::Outcome::None) << "seed " << seed << ": " << r.why;
    ++seen[r.outcome];
  }
  // An outcome that never came up reads as 0 here and fails the check.
  EXPECT_GT(seen[testing::Outcome::Win], 0);
  EXPECT_GT(seen[testing::Outcome::Lose], 0);
}

}  // namespace
}  // namespace qb::games::match3
