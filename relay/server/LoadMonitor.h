#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>

namespace qb::relay {

// When the relay counts as overloaded. Past any threshold it takes no new rooms; the rooms it has
// keep their service.
struct LoadLimits {
  // Share of one core the relay's loop needed over a window: its CPU time plus the time it was ready
  // to run but waited for the core (other processes on it), so a shared core counts as smaller.
  double busy_cpu = 0.75;
  // The demand is compared over this many newest windows (their mean): a room's first moments
  // (connecting, joining, a redirect) cost more than its play, and one busy window during a burst
  // of new rooms would refuse parties for calm_seconds that the budget has room for. Loop lag and
  // socket drops count at once.
  std::size_t busy_cpu_windows = 4;
  double busy_pass_ms = 25.0;           // longest pass over the socket in a window (loop lag)
  std::uint64_t busy_packet_rate = 0;   // packets received per second; 0: no limit
  double window_seconds = 0.25;         // length of one measurement window
  double calm_seconds = 2.0;            // every figure below its threshold this long to take rooms again
  // Admission by expected cost. A room costs what its members send: the loop's marginal demand per
  // packet received, times the packets a member of a room sends per second, times the members of a
  // party. New rooms are taken only while every room at that cost, plus the loop's fixed demand and
  // what the traffic outside rooms costs (handshakes, refused parties), stays within busy_cpu. A load
  // figure alone lags behind: rooms ramp up (the friend joins, then the match starts), so it lets in
  // a burst of rooms whose traffic has not arrived yet.
  //
  // The marginal cost is the slope of a straight line fitted through the last fit_windows windows'
  // (packet rate, demand) points; the line's height at no traffic is the fixed demand (waking up,
  // walking the peers, another process on the core). Demand over rate alone would charge every
  // packet its share of the fixed part, which on a lightly loaded relay is most of it.
  double party_members = 2.0;           // members a room is expected to have
  std::size_t cost_min_members = 20;    // fewer sending members: no measurement (room_cost_prior holds)
  double cost_min_packet_rate = 100.0;  // mean packets per second below which nothing is measured
  std::size_t fit_windows = 24;         // windows the line is fitted through
  std::size_t fit_min_windows = 8;      // fewer: the cost per packet is demand over rate
  // The rates in the fit must spread this much (standard deviation over mean) for a new slope; with
  // steady traffic the last slope is kept and the line is moved through the windows' mean.
  double fit_min_spread = 0.1;
  double fit_min_r2 = 0.6;              // share of the demand's variance the line must explain
  std::size_t fit_recent_windows = 4;   // the line never passes below these newest windows' mean
  double room_cost_prior = 0.0;         // share of a core per room before one is measured; 0: no limit
  double room_cost_floor = 1e-5;        // the measured cost never goes below this
  double cost_smoothing = 0.3;          // weight of the newest window in the member rate
};

// One window's raw figures, as counters since start (times in seconds).
struct LoadSample {
  double now = 0.0;
  double cpu_seconds = 0.0;           // CPU time of the relay's loop thread
  double wait_seconds = 0.0;          // time it was ready to run and waited for a core
  std::uint64_t packets = 0;          // packets received
  std::uint64_t socket_drops = 0;     // datagrams the kernel dropped on the relay's socket
  double longest_pass_ms = 0.0;       // longest pass since the last sample
  std::uint64_t room_packets = 0;     // packets received from members of a room
  std::uint64_t settled_packets = 0;  // of those, from members settled in their room
  std::size_t settled_members = 0;    // members settled in their room and sending now
};

// The figures of the last window.
struct LoadFigures {
  double cpu = 0.0;                   // share of one core
  double demand = 0.0;                // CPU plus waiting for the core, per second
  double recent_demand = 0.0;         // its mean over busy_cpu_windows (compared to busy_cpu)
  double packet_rate = 0.0;           // per second
  std::uint64_t socket_drops = 0;     // in the window
  double longest_pass_ms = 0.0;
  double packet_cost = 0.0;           // marginal demand per packet received; 0 until measured
  double fixed_cost = 0.0;            // demand with no packets at all (the fitted line's height)
  double member_rate = 0.0;           // packets per second a member of a room sends, smoothed
  double room_cost = 0.0;             // share of a core per room (the product for a party); 0 unknown
  double other_cost = 0.0;            // share of a core spent on packets from outside rooms
};

// Turns load samples into a busy state, with hysteresis: busy as soon as one window is over a
// threshold (or the socket dropped anything), calm again only after calm_seconds below them all.
class LoadMonitor {
 public:
  explicit LoadMonitor(LoadLimits limits = {}) : limits_(limits) {}

  // True when the state changed.
  bool update(const LoadSample& sample);
  bool busy() const { return busy_; }
  // Rooms the relay can hold within busy_cpu at the measured cost per room, after the fixed demand
  // and the traffic outside rooms (the prior until there is a measurement; no limit without either).
  std::size_t room_budget() const;
  const LoadFigures& figures() const { return figures_; }
  const LoadLimits& limits() const { return limits_; }

 private:
  struct Point {
    double rate;    // packets per second
    double demand;  // share of a core
  };
  void measure_room_cost(const LoadSample& sample, double elapsed);
  void fit_packet_cost();
  Point mean_of_newest(std::size_t count) const;  // of the newest `count` windows (at least one)

  LoadLimits limits_;
  bool started_ = false;
  LoadSample last_;
  LoadFigures figures_;
  bool busy_ = false;
  double calm_since_ = 0.0;
  std::deque<Point> points_;  // the newest windows, as many as the fit or the busy check needs
  bool slope_fitted_ = false;
};

}  // namespace qb::relay
