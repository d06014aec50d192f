// The circuit's geometry, without a scene.
#include "games/racer/RacerTrack.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

namespace qb::games::racer {
namespace {

TEST(RacerTrack, SixCornersTurnOnceRoundAndTheFinishSitsOnTheLastStraight) {
  const RacerTrack track(racer_circuit());
  ASSERT_EQ(track.corner_gates().size(), 6u);
  EXPECT_NEAR(std::accumulate(track.turns().begin(), track.turns().end(), 0.0f), 360.0f, 1e-3f);
  EXPECT_LT(track.distance_to_centre_line(track.finish_gate().centre), 1e-3f);
  for (const Gate& g : track.corner_gates()) EXPECT_LT(track.distance_to_centre_line(g.centre), 0.02f);  // the arc is drawn in straight pieces
  // A lap a new player drives in 12 to 20 s at 3 to 5 units per second on average.
  EXPECT_GT(track.length(), 45.0f);
  EXPECT_LT(track.length(), 70.0f);
}

TEST(RacerTrack, TheStraightLineFromEachGateToTheNextStaysOnTheRoad) {
  const RacerTrack track(racer_circuit());
  std::vector<Gate> gates = {track.finish_gate()};
  gates.insert(gates.end(), track.corner_gates().begin(), track.corner_gates().end());
  const float margin = track.layout().half_width - 0.3f;  // half a car's width from the edge
  for (std::size_t i = 0; i < gates.size(); ++i) {
    const Vec2 a = gates[i].centre;
    const Vec2 b = gates[(i + 1) % gates.size()].centre;
    for (int k = 0; k <= 50; ++k) {
      const Vec2 p = a + (b - a) * (static_cast<float>(k) / 50.0f);
      EXPECT_LT(track.distance_to_centre_line(p), margin) << "gate " << i << " step " << k;
    }
  }
}

TEST(RacerTrack, FarApartStretchesOfRoadNeverTouch) {
  const RacerTrack track(racer_circuit());
  const auto& line = track.centre_line();
  std::vector<float> along(line.size(), 0.0f);
  for (std::size_t i = 1; i < line.size(); ++i) along[i] = along[i - 1] + glm::length(line[i] - line[i - 1]);
  const float total = track.length();
  const float clear = 2.0f * (track.layout().half_width + 0.6f);  // both kerbs and walls
  for (std::size_t i = 0; i < line.size(); ++i) {
    for (std::size_t j = i + 1; j < line.size(); ++j) {
      const float apart = std::min(along[j] - along[i], total - (along[j] - along[i]));
      if (apart < 3.0f * clear) continue;
      EXPECT_GT(glm::length(line[i] - line[j]), clear) << i << " " << j;
    }
  }
}

}  // namespace
}  // namespace qb::games::racer
