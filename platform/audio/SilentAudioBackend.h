#pragma once

#include "platform/audio/AudioBackend.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace qb::platform {

// One call made on a SilentAudioBackend.
struct AudioCall {
  enum class Kind { Play, StartLoop, SetLoopVolume, StopLoop, StopAll, SetMuted };
  Kind kind = Kind::Play;
  std::string clip;           // Play, StartLoop
  std::uint64_t loop_id = 0;  // StartLoop, SetLoopVolume, StopLoop
  float volume = 0.0f;        // Play, StartLoop, SetLoopVolume (clamped to 0..1)
  bool muted = false;         // SetMuted
};

// Plays nothing and records every call, for tests and runs without a sound device. Knows the
// same clips (and lengths) as the SDL backend.
class SilentAudioBackend final : public AudioBackend {
 public:
  struct Loop {
    std::string clip;
    float volume = 0.0f;
  };

  void play(std::string_view clip, float volume) override;
  void start_loop(std::uint64_t loop_id, std::string_view clip, float volume) override;
  void set_loop_volume(std::uint64_t loop_id, float volume) override;
  void stop_loop(std::uint64_t loop_id) override;
  void stop_all() override;
  void set_muted(bool muted) override;
  bool muted() const override { return muted_; }
  bool has_clip(std::string_view clip) const override;
  double clip_length(std::string_view clip) const override;

  const std::vector<AudioCall>& calls() const { return calls_; }
  // How many times the clip was played as a one-shot.
  std::size_t play_count(std::string_view clip) const;
  // Loops currently running, by id.
  const std::map<std::uint64_t, Loop>& loops() const { return loops_; }
  void clear_calls() { calls_.clear(); }

 private:
  std::vector<AudioCall> calls_;
  std::map<std::uint64_t, Loop> loops_;
  bool muted_ = false;
};

}  // namespace qb::platform
