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

// Feeds windows of 0.25 s: a CPU share, packets a second from outside rooms, from members that have
// just come in and from settled members, and the settled members.
class RoomCostTest : public ::testing::Test {
 protected:
  RoomCostTest() : monitor(make_limits()) { monitor.update(sample); }
  static LoadLimits make_limits() {
    LoadLimits limits;
    limits.busy_cpu = 0.75;
    limits.cost_smoothing = 1.0;  // the newest window alone, so the figures are exact
    limits.room_cost_prior = 0.01;
    return limits;
  }
  struct Traffic {
    double cpu;
    double outside;  // packets a second
    double young;
    double settled;
    std::size_t settled_members;
  };
  void window(const Traffic& t) {
    sample.now += 0.25;
    sample.cpu_seconds += t.cpu * 0.25;
    sample.packets += static_cast<std::uint64_t>((t.outside + t.young + t.settled) * 0.25);
    sample.room_packets += static_cast<std::uint64_t>((t.young + t.settled) * 0.25);
    sample.settled_packets += static_cast<std::uint64_t>(t.settled * 0.25);
    sample.settled_members = t.settled_members;
    monitor.update(sample);
  }
  LoadSample sample;
  LoadMonitor monitor;
};

TEST_F(RoomCostTest, BudgetFromWhatSettledMembersSendAndWhatAPacketCosts) {
  // Too few members to measure: the prior.
  window({0.1, 1000, 0, 0, 10});
  EXPECT_EQ(monitor.room_budget(), 75u);
  // 400 parties, 40 packets a second from each member, half a core: 1/64000 of a core a packet,
  // 1/800 a party, 600 parties within 75%.
  window({0.5, 0, 0, 32000, 800});
  EXPECT_NEAR(monitor.figures().room_cost, 0.00125, 1e-9);
  EXPECT_EQ(monitor.room_budget(), 600u);
  // 400 parties more that do not send yet change nothing: the budget still says 600.
  window({0.5, 0, 0, 32000, 800});
  EXPECT_EQ(monitor.room_budget(), 600u);
  // Handshakes and refused parties take their share first: 8000 packets a second outside rooms at
  // the same cost per packet leave room for 500.
  window({0.625, 8000, 0, 32000, 800});
  EXPECT_EQ(monitor.room_budget(), 500u);
  // Young members' traffic counts in the cost per packet and in rooms, not outside them.
  window({0.625, 0, 8000, 32000, 800});
  EXPECT_EQ(monitor.room_budget(), 600u);
}

TEST_F(RoomCostTest, WaitingForASharedCoreCountsLikeUsingIt) {
  // Half the core goes to another process: 0.4 of CPU and 0.4 of waiting is a loop near its limit,
  // and every party costs twice what the CPU time alone says.
  sample.wait_seconds += 0.4 * 0.25;
  window({0.4, 0, 0, 32000, 800});
  EXPECT_TRUE(monitor.busy());
  EXPECT_NEAR(monitor.figures().demand, 0.8, 1e-9);
  EXPECT_NEAR(monitor.figures().room_cost, 0.002, 1e-9);
  EXPECT_EQ(monitor.room_budget(), 375u);
}

TEST_F(RoomCostTest, NoTrafficOrNoPriorMeansNoMeasuredLimit) {
  LoadMonitor unlimited{LoadLimits{}};
  EXPECT_EQ(unlimited.room_budget(), std::numeric_limits<std::size_t>::max());
  // Parties that send nothing leave the prior in place (no cost per packet to measure) ...
  window({0.01, 0, 0, 0, 1000});
  EXPECT_EQ(monitor.room_budget(), 75u);
  // ... and ones that send next to nothing cost no less than the floor.
  window({0.001, 0, 0, 200, 1000});
  EXPECT_EQ(monitor.room_budget(), 75000u);
}

}  // namespace
}  // namespace qb::relay
