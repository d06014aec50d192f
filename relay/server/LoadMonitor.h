#pragma once
#include <cstdint>

namespace qb::relay {

// When the relay counts as overloaded. Past any threshold it takes no new rooms; the rooms it has
// keep their service.
struct LoadLimits {
  double busy_cpu = 0.75;               // share of one core the relay's loop used over a window
  double busy_pass_ms = 25.0;           // longest pass over the socket in a window (loop lag)
  std::uint64_t busy_packet_rate = 0;   // packets received per second; 0: no limit
  double window_seconds = 0.25;         // length of one measurement window
  double calm_seconds = 2.0;            // every figure below its threshold this long to take rooms again
};

// One window's raw figures, as counters since start (times in seconds).
struct LoadSample {
  double now = 0.0;
  double cpu_seconds = 0.0;           // CPU time of the relay's loop thread
  std::uint64_t packets = 0;          // packets received
  std::uint64_t socket_drops = 0;     // datagrams the kernel dropped on the relay's socket
  double longest_pass_ms = 0.0;       // longest pass since the last sample
};

// The figures of the last window.
struct LoadFigures {
  double cpu = 0.0;                   // share of one core
  double packet_rate = 0.0;           // per second
  std::uint64_t socket_drops = 0;     // in the window
  double longest_pass_ms = 0.0;
};

// Turns load samples into a busy state, with hysteresis: busy as soon as one window is over a
// threshold (or the socket dropped anything), calm again only after calm_seconds below them all.
class LoadMonitor {
 public:
  explicit LoadMonitor(LoadLimits limits = {}) : limits_(limits) {}

  // True when the state changed.
  bool update(const LoadSample& sample);
  bool busy() const { return busy_; }
  const LoadFigures& figures() const { return figures_; }
  const LoadLimits& limits() const { return limits_; }

 private:
  LoadLimits limits_;
  bool started_ = false;
  LoadSample last_;
  LoadFigures figures_;
  bool busy_ = false;
  double calm_since_ = 0.0;
};

}  // namespace qb::relay
