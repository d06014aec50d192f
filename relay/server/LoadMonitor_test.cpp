#include "relay/server/LoadMonitor.h"

#include <gtest/gtest.h>

#include <limits>

namespace qb::relay {
namespace {

// Windows of 0.25 s: each step gives the CPU used, the drops and the longest pass of one window.
struct Window {
  double cpu;          // share of a core
  std::uint64_t drops;
  double pass_ms;
  bool busy_after;
};

TEST(LoadMonitor, BusyAtOnceOverAnyThresholdAndCalmOnlyAfterAWhileBelowThemAll) {
  LoadLimits limits;
  limits.busy_cpu = 0.75;
  limits.busy_pass_ms = 25.0;
  limits.calm_seconds = 1.0;
  LoadMonitor monitor(limits);
  const std::vector<Window> windows = {
      {0.50, 0, 2.0, false},  {0.80, 0, 2.0, true},            // CPU over
      {0.50, 0, 2.0, true},   {0.50, 0, 2.0, true},  {0.50, 0, 2.0, true},
      {0.50, 0, 2.0, false},                                    // a second below everything
      {0.10, 3, 1.0, true},                                     // the socket dropped datagrams
      {0.10, 0, 1.0, true},   {0.10, 0, 1.0, true},  {0.10, 0, 1.0, true},  {0.10, 0, 1.0, false},
      {0.10, 0, 40.0, true},                                    // one long pass: loop lag
  };
  LoadSample sample;
  monitor.update(sample);
  for (std::size_t i = 0; i < windows.size(); ++i) {
    sample.now += 0.25;
    sample.cpu_seconds += windows[i].cpu * 0.25;
    sample.socket_drops += windows[i].drops;
    sample.packets += 1000;
    sample.longest_pass_ms = windows[i].pass_ms;
    monitor.update(sample);
    EXPECT_EQ(monitor.busy(), windows[i].busy_after) << "window " << i;
  }
  EXPECT_NEAR(monitor.figures().packet_rate, 4000.0, 1e-6);
}

TEST(LoadMonitor, PacketRateLimitOnlyWhenSet) {
  LoadLimits limits;
  limits.busy_packet_rate = 10000;
  LoadMonitor monitor(limits);
  LoadSample sample;
  monitor.update(sample);
  sample.now = 1.0;
  sample.packets = 9000;
  EXPECT_FALSE(monitor.update(sample));
  sample.now = 2.0;
  sample.packets = 30000;
  EXPECT_TRUE(monitor.update(sample));
  EXPECT_TRUE(monitor.busy());
}

// Feeds windows of 0.25 s with a CPU share and a room count.
class RoomCostTest : public ::testing::Test {
 protected:
  RoomCostTest() : monitor(make_limits()) { monitor.update(sample); }
  static LoadLimits make_limits() {
    LoadLimits limits;
    limits.busy_cpu = 0.75;
    limits.settle_seconds = 1.0;
    limits.cost_smoothing = 1.0;  // the newest window alone, so the figures are exact
    limits.room_cost_prior = 0.01;
    return limits;
  }
  void window(double cpu, std::size_t rooms) {
    sample.now += 0.25;
    sample.cpu_seconds += cpu * 0.25;
    sample.rooms = rooms;
    monitor.update(sample);
  }
  LoadSample sample;
  LoadMonitor monitor;
};

TEST_F(RoomCostTest, BudgetFromTheMeasuredCostOfSettledRooms) {
  // The prior until the rooms have been watched for a settle time.
  window(0.5, 400);
  EXPECT_EQ(monitor.room_budget(), 75u);
  for (int i = 0; i < 4; ++i) window(0.5, 400);
  EXPECT_NEAR(monitor.figures().room_cost, 0.00125, 1e-9);
  EXPECT_EQ(monitor.room_budget(), 600u);
  // 400 rooms arrive at once, before their traffic: the cost stays that of the 400 that carry it
  // (by rooms held it would halve and let in 600 more).
  window(0.5, 800);
  window(0.5, 800);
  EXPECT_EQ(monitor.room_budget(), 600u);
  // Once settled, the new rooms count with what they really cost.
  for (int i = 0; i < 4; ++i) window(0.6, 800);
  EXPECT_NEAR(monitor.figures().room_cost, 0.00075, 1e-9);
  EXPECT_EQ(monitor.room_budget(), 1000u);
  // Rooms that end stop counting at once, so the cost per room left goes up (never down).
  window(0.3, 200);
  EXPECT_NEAR(monitor.figures().room_cost, 0.0015, 1e-9);
}

TEST_F(RoomCostTest, TooFewRoomsOrNoPriorMeansNoMeasuredLimit) {
  for (int i = 0; i < 8; ++i) window(0.2, 5);  // too few rooms to measure: the prior holds
  EXPECT_EQ(monitor.figures().room_cost, 0.0);
  EXPECT_EQ(monitor.room_budget(), 75u);
  LoadMonitor unlimited{LoadLimits{}};
  EXPECT_EQ(unlimited.room_budget(), std::numeric_limits<std::size_t>::max());
  // Idle rooms cost next to nothing, but never less than the floor.
  for (int i = 0; i < 8; ++i) window(0.0, 1000);
  EXPECT_EQ(monitor.room_budget(), 75000u);
}

}  // namespace
}  // namespace qb::relay
