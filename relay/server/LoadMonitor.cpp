#include "relay/server/LoadMonitor.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qb::relay {

bool LoadMonitor::update(const LoadSample& sample) {
  if (!started_) {
    started_ = true;
    last_ = sample;
    calm_since_ = sample.now;
    return false;
  }
  const double elapsed = sample.now - last_.now;
  if (elapsed <= 0.0) return false;
  figures_.cpu = (sample.cpu_seconds - last_.cpu_seconds) / elapsed;
  figures_.demand = figures_.cpu + std::max(sample.wait_seconds - last_.wait_seconds, 0.0) / elapsed;
  figures_.packet_rate = static_cast<double>(sample.packets - last_.packets) / elapsed;
  figures_.socket_drops = sample.socket_drops >= last_.socket_drops ? sample.socket_drops - last_.socket_drops : 0;
  figures_.longest_pass_ms = sample.longest_pass_ms;
  measure_room_cost(sample, elapsed);
  last_ = sample;

  const bool over = figures_.demand > limits_.busy_cpu || figures_.longest_pass_ms > limits_.busy_pass_ms ||
                    figures_.socket_drops > 0 ||
                    (limits_.busy_packet_rate > 0 &&
                     figures_.packet_rate > static_cast<double>(limits_.busy_packet_rate));
  const bool was_busy = busy_;
  if (over) {
    busy_ = true;
    calm_since_ = sample.now;
  } else if (busy_ && sample.now - calm_since_ >= limits_.calm_seconds) {
    busy_ = false;
  }
  return busy_ != was_busy;
}

void LoadMonitor::measure_room_cost(const LoadSample& sample, double elapsed) {
  const auto smooth = [&](double& figure, double value) {
    figure = figure <= 0.0 ? value : figure + limits_.cost_smoothing * (value - figure);
  };
  const double room_packet_rate =
      static_cast<double>(sample.room_packets >= last_.room_packets ? sample.room_packets - last_.room_packets : 0) /
      elapsed;
  if (figures_.packet_rate >= limits_.cost_min_packet_rate) {
    smooth(figures_.packet_cost, figures_.demand / figures_.packet_rate);
  }
  // Only members settled in their room: those that have just come in may not send much yet.
  if (sample.settled_members >= limits_.cost_min_members) {
    const double settled_rate =
        static_cast<double>(sample.settled_packets >= last_.settled_packets ? sample.settled_packets - last_.settled_packets
                                                                            : 0) /
        elapsed;
    smooth(figures_.member_rate, settled_rate / static_cast<double>(sample.settled_members));
  }
  if (figures_.packet_cost <= 0.0 || figures_.member_rate <= 0.0) return;
  figures_.room_cost = std::max(figures_.packet_cost * figures_.member_rate * limits_.party_members, limits_.room_cost_floor);
  figures_.other_cost = figures_.packet_cost * std::max(figures_.packet_rate - room_packet_rate, 0.0);
}

std::size_t LoadMonitor::room_budget() const {
  const double cost = figures_.room_cost > 0.0 ? figures_.room_cost : limits_.room_cost_prior;
  if (cost <= 0.0) return std::numeric_limits<std::size_t>::max();
  const double room_for_rooms = std::max(limits_.busy_cpu - (figures_.room_cost > 0.0 ? figures_.other_cost : 0.0), 0.0);
  // A hair over the quotient, so that a budget worked out to a whole number is that number.
  return static_cast<std::size_t>(std::floor(room_for_rooms / cost + 1e-9));
}

}  // namespace qb::relay
