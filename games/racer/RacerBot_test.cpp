// The computer against a scripted player: twenty seeded races through the scene.
#include "games/racer/RacerBot.h"

#include <gtest/gtest.h>

#include <map>

#include "games/racer/Scene.h"
#include "platform/engine/Device.h"
#include "testing/VsComputer.h"

namespace qb::games::racer {
namespace {

TEST(RacerComputer, TwentySeededRacesEndWithBothOutcomes) {
  std::map<testing::Outcome, int> seen;
  for (std::uint64_t seed = 1; seed <= 20; ++seed) {
    testing::VsComputerMatch m;
    m.scene = kBuildIndex;
    m.seed = seed;
    m.frame_seconds = 1.0f / 20.0f;
    m.setup = [](platform::Device& d) { register_scene(d.scenes()); };
    m.player = testing::scripted_player<RacerBot>;
    const testing::VsComputerResult r = testing::play_match_vs_computer(m);
    ASSERT_NE(r.outcome, testing::Outcome::None) << "seed " << seed << ": " << r.why;
    ++seen[r.outcome];
  }
  EXPECT_GT(seen[testing::Outcome::Win], 0);
  EXPECT_GT(seen[testing::Outcome::Lose], 0);
}

}  // namespace
}  // namespace qb::games::racer
