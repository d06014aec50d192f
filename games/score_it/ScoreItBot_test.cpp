// The computer in Score it against a scripted player over many seeds.
#include "games/score_it/ScoreItBot.h"

#include <gtest/gtest.h>

#include <map>

#include "games/score_it/Scene.h"
#include "platform/engine/Device.h"
#include "testing/VsComputer.h"

namespace qb::games::score_it {
namespace {

constexpr float kFrame = 1.0f / 20.0f;  // a slow phone: a third of the frames to simulate

TEST(ScoreItComputer, TwentySeededMatchesEndWithBothOutcomes) {
  std::map<testing::Outcome, int> seen;
  for (std::uint64_t seed = 1; seed <= 20; ++seed) {
    testing::VsComputerMatch m;
    m.scene = kBuildIndex;
    m.seed = seed;
    m.frame_seconds = kFrame;
    m.setup = [](platform::Device& d) { register_scene(d.scenes()); };
    m.player = testing::scripted_player<ScoreItBot>;
    const testing::VsComputerResult r = testing::play_match_vs_computer(m);
    ASSERT_NE(r.outcome, testing::Outcome::None) << "seed " << seed << ": " << r.why;
    ++seen[r.outcome];
  }
  EXPECT_GT(seen[testing::Outcome::Win], 0);
  EXPECT_GT(seen[testing::Outcome::Lose], 0);
}

}  // namespace
}  // namespace qb::games::score_it
