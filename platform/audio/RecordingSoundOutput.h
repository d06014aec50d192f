#pragma once
#include <deque>
#include <map>
#include <string>

#include "platform/audio/SoundOutput.h"

namespace qb::platform {

class Device;

// A silent output that records every call with the device time: the back end of tests and
// headless runs. Clip lengths are whatever the test sets (default_length otherwise).
class RecordingSoundOutput final : public SoundOutput {
 public:
  enum class Op { Play, StartLoop, SetLoopVolume, StopLoop, SetMuted };
  struct Call {
    Op op;
    double time;        // the device's scaled time when the call was made, seconds
    long long frame;    // the device's frame count then
    std::string clip;   // Play, StartLoop
    int source_id = 0;  // StartLoop, SetLoopVolume, StopLoop
    float volume = 0.0f;
    bool muted = false;  // SetMuted
  };

  explicit RecordingSoundOutput(const Device& device) : device_(&device) {}

  void play(const std::string& clip, float volume) override;
  void start_loop(int source_id, const std::string& clip, float volume) override;
  void set_loop_volume(int source_id, float volume) override;
  void stop_loop(int source_id) override;
  float clip_length(const std::string& clip) const override;
  void set_muted(bool muted) override;

  void set_clip_length(const std::string& clip, float seconds) { lengths_[clip] = seconds; }
  float default_length = 1.0f;  // seconds for clips without a set length; 0 makes them unknown
  size_t max_calls = 100000;    // oldest calls are dropped past this (long headless runs)

  const std::deque<Call>& calls() const { return calls_; }
  int count(Op op) const;
  int count(Op op, const std::string& clip) const;
  // Loops playing now, by source id.
  const std::map<int, std::string>& loops() const { return loops_; }
  bool muted() const { return muted_; }
  void clear() { calls_.clear(); }

 private:
  void record(Call c);
  const Device* device_;
  std::map<std::string, float> lengths_;
  std::deque<Call> calls_;
  std::map<int, std::string> loops_;
  bool muted_ = false;
};

}  // namespace qb::platform
