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
  figures_.recent_demand = mean_of_newest(limits_.busy_cpu_windows).demand;

  const bool over =
      figures_.recent_demand > limits_.busy_cpu || figures_.longest_pass_ms > limits_.busy_pass_ms ||
      figures_.socket_drops > 0 ||
      (limits_.busy_packet_rate > 0 && figures_.packet_rate > static_cast<double>(limits_.busy_packet_rate));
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
  points_.push_back({figures_.packet_rate, figures_.demand});
  const std::size_t kept = std::max({limits_.fit_windows, limits_.busy_cpu_windows, std::size_t{1}});
  while (points_.size() > kept) points_.pop_front();
  fit_packet_cost();
  // Only members settled in their room and sending: those that have just come in may not send much
  // yet, and a lobby waiting for its match sends nothing. Both are charged as rooms at the cost of
  // a sending one, so that a burst of lobbies that all start at once stays within the budget.
  if (sample.settled_members >= limits_.cost_min_members) {
    const double settled_rate =
        static_cast<double>(sample.settled_packets >= last_.settled_packets ? sample.settled_packets - last_.settled_packets
                                                                            : 0) /
        elapsed;
    const double value = settled_rate / static_cast<double>(sample.settled_members);
    figures_.member_rate =
        figures_.member_rate <= 0.0
            ? value
            : figures_.member_rate + limits_.cost_smoothing * (value - figures_.member_rate);
  }
  if (figures_.packet_cost <= 0.0 || figures_.member_rate <= 0.0) return;
  const double room_packet_rate =
      static_cast<double>(sample.room_packets >= last_.room_packets ? sample.room_packets - last_.room_packets
                                                                    : 0) /
      elapsed;
  figures_.room_cost = std::max(figures_.packet_cost * figures_.member_rate * limits_.party_members, limits_.room_cost_floor);
  figures_.other_cost = figures_.packet_cost * std::max(figures_.packet_rate - room_packet_rate, 0.0);
}

LoadMonitor::Point LoadMonitor::mean_of_newest(std::size_t count) const {
  const std::size_t n = std::min(std::max<std::size_t>(count, 1), points_.size());
  Point mean{0.0, 0.0};
  for (std::size_t i = points_.size() - n; i < points_.size(); ++i) {
    mean.rate += points_[i].rate / static_cast<double>(n);
    mean.demand += points_[i].demand / static_cast<double>(n);
  }
  return mean;
}

void LoadMonitor::fit_packet_cost() {
  const std::size_t count = std::min(std::max<std::size_t>(limits_.fit_windows, 1), points_.size());
  const Point mean = mean_of_newest(count);
  if (mean.rate < limits_.cost_min_packet_rate) return;  // too little traffic to tell anything
  const double n = static_cast<double>(count);
  double rate_var = 0.0, demand_var = 0.0, covar = 0.0;
  for (std::size_t i = points_.size() - count; i < points_.size(); ++i) {
    const Point& p = points_[i];
    rate_var += (p.rate - mean.rate) * (p.rate - mean.rate) / n;
    demand_var += (p.demand - mean.demand) * (p.demand - mean.demand) / n;
    covar += (p.rate - mean.rate) * (p.demand - mean.demand) / n;
  }
  const bool spread =
      count >= limits_.fit_min_windows &&
      std::sqrt(rate_var) >= std::max(limits_.fit_min_spread * mean.rate, limits_.cost_min_packet_rate);
  // A line that explains little of the demand's variation is noise (another process coming and
  // going), not a cost per packet.
  const bool explains = covar > 0.0 && covar * covar >= limits_.fit_min_r2 * rate_var * demand_var;
  if (spread && explains) {
    figures_.packet_cost = covar / rate_var;
    slope_fitted_ = true;
  } else if (!slope_fitted_) {
    // No line yet: every packet is charged its share of all the demand, which is never too little.
    figures_.packet_cost = mean.demand / mean.rate;
  }
  // The line goes through the mean. Below zero at no traffic, it is lifted to go through the origin
  // instead, and below the newest windows it is lifted to go through them: demand that grows faster
  // than the rate (more peers to walk at every pass, lobbies that send nothing, another process on
  // the core) is then not underestimated where the relay is now.
  const Point recent = mean_of_newest(std::min(limits_.fit_recent_windows, count));
  figures_.fixed_cost = std::max({mean.demand - figures_.packet_cost * mean.rate,
                                  recent.demand - figures_.packet_cost * recent.rate, 0.0});
}

std::size_t LoadMonitor::room_budget() const {
  const double cost = figures_.room_cost > 0.0 ? figures_.room_cost : limits_.room_cost_prior;
  if (cost <= 0.0) return std::numeric_limits<std::size_t>::max();
  const double measured = figures_.room_cost > 0.0 ? figures_.fixed_cost + figures_.other_cost : 0.0;
  const double room_for_rooms = std::max(limits_.busy_cpu - measured, 0.0);
  // A hair over the quotient, so that a budget worked out to a whole number is that number.
  return static_cast<std::size_t>(std::floor(room_for_rooms / cost + 1e-9));
}

}  // namespace qb::relay
