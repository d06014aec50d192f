// The computer against the scripted player: whole matches through both devices' input.
#include "games/helix_jump/HelixJumpBot.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>

#include "games/helix_jump/Scene.h"
#include "platform/engine/Device.h"
#include "testing/VsComputer.h"

namespace qb::games::helix_jump {
namespace {

// The seeds are fixed at 1 to 20, so a failure names one that can be run again on its own. Changes
// to the bot's delay, error rate or drag can tip the balance until one side takes every match,
// which fails here.
TEST(HelixJumpComputer, TwentySeededMatchesEndWithBothOutcomes) {
  std::map<testing::Outcome, int> seen;
  for (std::uint64_t seed = 1; seed <= 20; ++seed) {
    testing::VsComputerMatch m;
    m.scene = kBuildIndex;
    m.seed = seed;
    m.frame_seconds = 1.0f / 20.0f;  // fewer frames to simulate
    m.setup = [](platform::Device& d) { register_scene(d.scenes()); };
    m.player = testing::scripted_player<HelixJumpBot>;
    const testing::VsComputerResult r = testing::play_match_vs_computer(m);
    // A match without an outcome ends the test at once, before it can enter the tally.
    ASSERT_NE(r.outcome, testing::Outcome::None) << "seed " << seed << ": " << r.why;
    ++seen[r.outcome];
  }
  // An outcome that never came up reads as 0 through operator[], so the check fails cleanly.
  EXPECT_GT(seen[testing::Outcome::Win], 0);
  EXPECT_GT(seen[testing::Outcome::Lose], 0);
}

}  // namespace
}  // namespace qb::games::helix_jump
