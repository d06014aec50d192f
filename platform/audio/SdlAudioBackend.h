#pragma once

#include "platform/audio/AudioBackend.h"

#include <spdlog/logger.h>

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>

struct Mix_Chunk;

namespace qb::platform {

struct SdlAudioParams {
  int frequency = 44100;      // requested output rate, Hz (the device may pick another)
  int buffer_samples = 1024;  // device buffer per channel, samples: lower = less latency
  int channels = 24;          // mixing channels at least available for overlapping sounds
  // Where warnings go; null = spdlog's default logger.
  std::shared_ptr<spdlog::logger> logger;
};

// Sound through SDL2_mixer with clips synthesised at start-up (see ClipSynth). When no audio
// device can be opened it logs one warning and then behaves as a silent backend: every call is
// accepted and does nothing. Several backends in one process share SDL's single mixer
// device; each only stops and mutes what it started itself.
class SdlAudioBackend final : public AudioBackend {
 public:
  explicit SdlAudioBackend(const SdlAudioParams& params = {});
  ~SdlAudioBackend() override;
  SdlAudioBackend(const SdlAudioBackend&) = delete;
  SdlAudioBackend& operator=(const SdlAudioBackend&) = delete;

  // True when a device is open and the clips are loaded; false = silent fallback.
  bool active() const { return device_open_; }

  void play(std::string_view clip, float volume) override;
  void start_loop(std::uint64_t loop_id, std::string_view clip, float volume) override;
  void set_loop_volume(std::uint64_t loop_id, float volume) override;
  void stop_loop(std::uint64_t loop_id) override;
  void stop_all() override;
  void set_muted(bool muted) override;
  bool muted() const override { return muted_; }
  bool has_clip(std::string_view clip) const override;
  double clip_length(std::string_view clip) const override;

  // Mixer channels now playing something this backend started.
  int playing_channels() const;

 private:
  struct Loop {
    int channel = -1;
    float volume = 0.0f;
  };

  void open(const SdlAudioParams& params);
  Mix_Chunk* chunk(std::string_view clip);
  int free_channel() const;
  bool owns(int channel) const;
  void apply_volume(int channel, float volume) const;

  std::shared_ptr<spdlog::logger> log_;
  bool subsystem_ = false;
  bool device_open_ = false;
  bool muted_ = false;
  std::map<std::string, Mix_Chunk*, std::less<>> chunks_;
  std::map<int, float> one_shots_;  // channel -> volume of the one-shot last started there
  std::map<std::uint64_t, Loop> loops_;
  std::set<std::string, std::less<>> warned_;  // unknown clip names already reported
};

}  // namespace qb::platform
