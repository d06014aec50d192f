// The computer against a scripted player: seeded races through the scene. A race simulates about
// 40 s of both devices (the release win rate plays 100); eight keep the sanitizer build quick.
#include "games/racer/RacerBot.h"

#include <gtest/gtest.h>

#include <map>

#include "games/racer/Scene.h"
#include "platform/engine/Device.h"
#include "testing/VsComputer.h"

namespace qb::games::racer {
namespace {

TEST(RacerComputer, SeededRacesEndWithBothOutcomes) {
  std::map<testing::Outcome, int> seen;
  for (std::uint64_t seed = 1; seed <= 8; ++seed) {
    testing::VsComputerMatch m;
    m.scene = kBuildIndex;
    m.seed = seed;
    m.frame_seconds = 1.0f / 10.0f;  // five physics steps a frame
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
