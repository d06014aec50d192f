#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <limits>
#include <utility>

namespace qb::relay {

// When the relay counts as overloaded. Past any threshold it takes no new rooms; the rooms it has
// keep their service.
struct LoadLimits {
  double busy_cpu = 0.75;               // share of one core the relay's loop used over a window
  double busy_pass_ms = 25.0;           // longest pass over the socket in a window (loop lag)
  std::uint64_t busy_packet_rate = 0;   // packets received per second; 0: no limit
  double window_seconds = 0.25;         // length of one measurement window
  double calm_seconds = 2.0;            // every figure below its threshold this long to take rooms again
  // Admission by expected cost: a room's share of the core is measured over rooms old enough to
  // carry their traffic, and new rooms are taken only while all of them together, at that cost,
  // stay within busy_cpu. Rooms ramp up (the friend joins, then the match starts), so a load
  // figure alone lets in a burst of rooms whose traffic has not arrived yet.
  double settle_seconds = 1.0;          // a room counts towards the measured cost after this long
  std::size_t cost_min_rooms = 10;      // fewer settled rooms: no measurement (room_cost_prior holds)
  double room_cost_prior = 0.0;         // share of a core per room before one is measured; 0: no limit
  double room_cost_floor = 1e-5;        // the measured cost never goes below this
  double cost_smoothing = 0.3;          // weight of the newest window in the running cost
};

// One window's raw figures, as counters since start (times in seconds).
struct LoadSample {
  double now = 0.0;
  double cpu_seconds = 0.0;           // CPU time of the relay's loop thread
  std::uint64_t packets = 0;          // packets received
  std::uint64_t socket_drops = 0;     // datagrams the kernel dropped on the relay's socket
  double longest_pass_ms = 0.0;       // longest pass since the last sample
  std::size_t rooms = 0;              // rooms held now
};

// The figures of the last window.
struct LoadFigures {
  double cpu = 0.0;                   // share of one core
  double packet_rate = 0.0;           // per second
  std::uint64_t socket_drops = 0;     // in the window
  double longest_pass_ms = 0.0;
  double room_cost = 0.0;             // share of a core per settled room, smoothed; 0 until measured
};

// Turns load samples into a busy state, with hysteresis: busy as soon as one window is over a
// threshold (or the socket dropped anything), calm again only after calm_seconds below them all.
class LoadMonitor {
 public:
  explicit LoadMonitor(LoadLimits limits = {}) : limits_(limits) {}

  // True when the state changed.
  bool update(const LoadSample& sample);
  bool busy() const { return busy_; }
  // Rooms the relay can hold within busy_cpu at the measured cost per room (the prior until there
  // is a measurement; no limit without either).
  std::size_t room_budget() const;
  const LoadFigures& figures() const { return figures_; }
  const LoadLimits& limits() const { return limits_; }

 private:
  void measure_room_cost(const LoadSample& sample);

  LoadLimits limits_;
  bool started_ = false;
  LoadSample last_;
  LoadFigures figures_;
  bool busy_ = false;
  double calm_since_ = 0.0;
  std::deque<std::pair<double, std::size_t>> room_history_;  // (time, rooms) over settle_seconds
};

}  // namespace qb::relay
