#include "relay/server/LoadMonitor.h"

#include <algorithm>
#include <cmath>

namespace qb::relay {

bool LoadMonitor::update(const LoadSample& sample) {
  if (!started_) {
    started_ = true;
    last_ = sample;
    calm_since_ = sample.now;
    room_history_.emplace_back(sample.now, sample.rooms);
    return false;
  }
  const double elapsed = sample.now - last_.now;
  if (elapsed <= 0.0) return false;
  figures_.cpu = (sample.cpu_seconds - last_.cpu_seconds) / elapsed;
  figures_.packet_rate = static_cast<double>(sample.packets - last_.packets) / elapsed;
  figures_.socket_drops = sample.socket_drops >= last_.socket_drops ? sample.socket_drops - last_.socket_drops : 0;
  figures_.longest_pass_ms = sample.longest_pass_ms;
  last_ = sample;
  measure_room_cost(sample);

  const bool over = figures_.cpu > limits_.busy_cpu || figures_.longest_pass_ms > limits_.busy_pass_ms ||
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

void LoadMonitor::measure_room_cost(const LoadSample& sample) {
  // Rooms that were there a settle time ago and still are: the fewest seen since then. A room
  // younger than that may not carry its traffic yet, and a room gone no longer costs anything.
  room_history_.emplace_back(sample.now, sample.rooms);
  while (room_history_.size() > 1 && room_history_[1].first <= sample.now - limits_.settle_seconds) {
    room_history_.pop_front();
  }
  std::size_t settled = sample.rooms;
  for (const auto& entry : room_history_) settled = std::min(settled, entry.second);
  if (room_history_.front().first > sample.now - limits_.settle_seconds) return;  // not watched long enough
  if (settled < limits_.cost_min_rooms) return;
  const double cost = std::max(figures_.cpu / static_cast<double>(settled), limits_.room_cost_floor);
  figures_.room_cost =
      figures_.room_cost <= 0.0 ? cost : figures_.room_cost + limits_.cost_smoothing * (cost - figures_.room_cost);
}

std::size_t LoadMonitor::room_budget() const {
  const double cost = figures_.room_cost > 0.0 ? figures_.room_cost : limits_.room_cost_prior;
  if (cost <= 0.0) return std::numeric_limits<std::size_t>::max();
  return static_cast<std::size_t>(std::floor(limits_.busy_cpu / cost));
}

}  // namespace qb::relay
