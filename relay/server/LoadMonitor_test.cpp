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
  limits.busy_cpu_windows = 1;  // window by window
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

TEST(LoadMonitor, TheCoreIsBusyWhenItsLastSecondIsOverNotOneWindow) {
  LoadMonitor monitor{LoadLimits{}};  // 0.75 of a core over 4 windows of 0.25 s
  LoadSample sample;
  monitor.update(sample);
  const std::vector<Window> windows = {
      {0.50, 0, 2.0, false}, {0.50, 0, 2.0, false},
      {0.50, 0, 2.0, false}, {0.95, 0, 2.0, false},  // a burst of new rooms connecting
      {0.95, 0, 2.0, false},                         // still a mean of 0.725
      {0.95, 0, 2.0, true},                          // 0.84 over the last second
  };
  for (std::size_t i = 0; i < windows.size(); ++i) {
    sample.now += 0.25;
    sample.cpu_seconds += windows[i].cpu * 0.25;
    sample.longest_pass_ms = windows[i].pass_ms;
    monitor.update(sample);
    EXPECT_EQ(monitor.busy(), windows[i].busy_after) << "window " << i;
  }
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
// just come in and from settled members, and the settled members that send.
class RoomCostTest : public ::testing::Test {
 protected:
  RoomCostTest() : RoomCostTest(single_window_limits()) {}
  explicit RoomCostTest(const LoadLimits& limits) : monitor(limits) { monitor.update(sample); }
  static LoadLimits exact_limits() {
    LoadLimits limits;
    limits.busy_cpu = 0.75;
    limits.cost_smoothing = 1.0;  // the newest window alone, so the figures are exact
    limits.room_cost_prior = 0.01;
    return limits;
  }
  // A fit through one window is no line: every packet costs its share of the demand.
  static LoadLimits single_window_limits() {
    LoadLimits limits = exact_limits();
    limits.fit_windows = 1;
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
  // Too few sending members to measure: the prior.
  window({0.1, 1000, 0, 0, 10});
  EXPECT_EQ(monitor.room_budget(), 75u);
  // 400 parties, 40 packets a second from each member, half a core: 1/64000 of a core a packet,
  // 1/800 a party, 600 parties within 75%.
  window({0.5, 0, 0, 32000, 800});
  EXPECT_NEAR(monitor.figures().room_cost, 0.00125, 1e-9);
  EXPECT_EQ(monitor.room_budget(), 600u);
  // 400 parties more that do not send yet (just met, or a lobby waiting for its match) change
  // nothing: each is charged as a sending one, and the budget still says 600.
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

// Parties ramp in: the relay's demand is a fixed 5% of a core plus 1/64000 of one per packet, and
// each member sends 40 packets a second (a party costs 1/800 of a core).
class FittedCostTest : public RoomCostTest {
 protected:
  FittedCostTest() : RoomCostTest(exact_limits()) {}
  static double demand(std::size_t parties) { return 0.05 + static_cast<double>(parties) * 80.0 / 64000.0; }
  void parties(std::size_t count, double other_process = 0.0) {
    window({demand(count) + other_process, 0, 0, static_cast<double>(count) * 80.0, count * 2});
  }
};

TEST_F(FittedCostTest, ALightlyLoadedRelayChargesAPacketItsMarginalCostNotAShareOfTheFixedDemand) {
  for (std::size_t count = 10; count <= 100; count += 10) parties(count);
  EXPECT_NEAR(monitor.figures().packet_cost, 1.0 / 64000.0, 1e-12);
  EXPECT_NEAR(monitor.figures().fixed_cost, 0.05, 1e-9);
  EXPECT_NEAR(monitor.figures().room_cost, 1.0 / 800.0, 1e-9);
  // (0.75 - 0.05) x 800. Demand over rate at 100 parties would charge 0.175 / 100 a party and
  // allow 428.
  EXPECT_EQ(monitor.room_budget(), 560u);
}

TEST_F(FittedCostTest, SteadyTrafficKeepsTheSlopeAndALoadedCoreLowersTheBudget) {
  for (std::size_t count = 10; count <= 100; count += 10) parties(count);
  for (int i = 0; i < 24; ++i) parties(100);
  EXPECT_EQ(monitor.room_budget(), 560u);
  // Another process takes a fifth of the core (as waits for it): no new slope without a spread of
  // rates, but the line rises with the demand, and the budget falls to (0.75 - 0.25) x 800.
  for (int i = 0; i < 24; ++i) parties(100, 0.2);
  EXPECT_NEAR(monitor.figures().packet_cost, 1.0 / 64000.0, 1e-12);
  EXPECT_NEAR(monitor.figures().fixed_cost, 0.25, 1e-9);
  EXPECT_EQ(monitor.room_budget(), 400u);
}

TEST_F(FittedCostTest, ALineBelowTheNewestWindowsIsLiftedThroughThem) {
  for (std::size_t count = 10; count <= 100; count += 10) parties(count);
  for (int i = 0; i < 24; ++i) parties(100);
  // Peers that send nothing (lobbies waiting) add 10% of a core at the same packet rate: the slope
  // stays, and the line rises through the newest windows at once instead of over the whole fit.
  for (int i = 0; i < 4; ++i) parties(100, 0.1);
  EXPECT_NEAR(monitor.figures().packet_cost, 1.0 / 64000.0, 1e-12);
  EXPECT_NEAR(monitor.figures().fixed_cost, 0.15, 1e-9);
  EXPECT_EQ(monitor.room_budget(), 480u);
}

TEST_F(FittedCostTest, ALineThatDoesNotFitChargesEveryPacketItsShareOfTheDemand) {
  struct Case {
    const char* what;
    std::vector<double> demand_at;  // by window, at 100, 200, 100, 200, ... parties
    double packet_cost;
    double fixed_cost;
  };
  const std::vector<Case> cases = {
      // Demand falls as traffic rises: another process left. No line: demand over rate.
      {"falling", {0.40, 0.30, 0.40, 0.30, 0.40, 0.30, 0.40, 0.30}, 0.35 / 12000.0, 0.0},
      // Demand that grows faster than the rate (a line below zero at no traffic): the slope, through
      // the origin, which charges more than the line at every rate.
      {"steep", {0.10, 0.40, 0.10, 0.40, 0.10, 0.40, 0.10, 0.40}, 0.30 / 8000.0, 0.0},
  };
  for (const Case& c : cases) {
    LoadMonitor fresh(exact_limits());
    LoadSample s;
    fresh.update(s);
    for (std::size_t i = 0; i < c.demand_at.size(); ++i) {
      const double rate = i % 2 == 0 ? 8000.0 : 16000.0;
      s.now += 0.25;
      s.cpu_seconds += c.demand_at[i] * 0.25;
      s.packets += static_cast<std::uint64_t>(rate * 0.25);
      s.room_packets = s.settled_packets = s.packets;
      s.settled_members = static_cast<std::size_t>(rate / 40.0);
      fresh.update(s);
    }
    EXPECT_NEAR(fresh.figures().packet_cost, c.packet_cost, 1e-12) << c.what;
    EXPECT_NEAR(fresh.figures().fixed_cost, c.fixed_cost, 1e-9) << c.what;
  }
}

}  // namespace
}  // namespace qb::relay
