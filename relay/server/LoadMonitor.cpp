#include "relay/server/LoadMonitor.h"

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
  figures_.packet_rate = static_cast<double>(sample.packets - last_.packets) / elapsed;
  figures_.socket_drops = sample.socket_drops >= last_.socket_drops ? sample.socket_drops - last_.socket_drops : 0;
  figures_.longest_pass_ms = sample.longest_pass_ms;
  last_ = sample;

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

}  // namespace qb::relay
