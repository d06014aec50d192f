/*
 * Turns playing, looping and muting calls into time-stamped entries in one bounded log, and beside
 * it keeps the state they leave: which loops run and whether output is muted. The log drops its
 * oldest entries when full, so the loop map and the mute flag, not the log, tell what holds now.
 */
#include "platform/audio/RecordingSoundOutput.h"

#include <algorithm>

#include "platform/engine/Device.h"

namespace qb::platform {

void RecordingSoundOutput::record(Call c) {
  // Overwrites the zeros that callers pass for time and frame.
  c.time = device_->time().time;
  c.frame = device_->time().frame_count;
  calls_.push_back(std::move(c));
  while (calls_.size() > max_calls) calls_.pop_front();
}

void RecordingSoundOutput::play(const std::string& clip, float volume) {
  record({Op::Play, 0, 0, clip, 0, volume, false});
}

void RecordingSoundOutput::start_loop(int source_id, const std::string& clip, float volume) {
  loops_[source_id] = clip;
  record({Op::StartLoop, 0, 0, clip, source_id, volume, false});
}

// Logged even if the source has no loop, and loops_ stays as it was because it holds clip names
// only.
void RecordingSoundOutput::set_loop_volume(int source_id, float volume) {
  record({Op::SetLoopVolume, 0, 0, {}, source_id, volume, false});
}

void RecordingSoundOutput::stop_loop(int source_id) {
  loops_.erase(source_id);
  record({Op::StopLoop, 0, 0, {}, source_id, 0.0f, false});
}

float RecordingSoundOutput::clip_length(const std::string& clip) const {
  auto it = lengths_.find(clip);
  return it == lengths_.end() ? default_length : it->second;
}

void RecordingSoundOutput::set_muted(bool muted) {
  muted_ = muted;
  record({Op::SetMuted, 0, 0, {}, 0, 0.0f, muted});
}

int RecordingSoundOutput::count(Op op) const {
  return static_cast<int>(std::count_if(calls_.begin(), calls_.end(), [&](const Call& c) { return c.op == op; }));
}

int RecordingSoundOutput::count(Op op, const std::string& clip) const {
  return static_cast<int>(std::count_if(calls_.begin(), calls_.end(),
                                        [&](const Call& c) { return c.op == op && c.clip == clip; }));
}

}  // namespace qb::platform
