#include "relay/server/LoadMonitor.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace qb::relay
