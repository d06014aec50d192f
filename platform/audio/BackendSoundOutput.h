#pragma once

#include "platform/audio/AudioBackend.h"
#include "platform/audio/SoundOutput.h"

#include <memory>
#include <string>

namespace qb::platform {

// The audio model's SoundOutput on top of a sound back end (the SDL mixer in the app): one-shots,
// loops by source id, clip lengths and the global mute pass straight through.
class BackendSoundOutput final : public SoundOutput {
 public:
  explicit BackendSoundOutput(std::unique_ptr<AudioBackend> backend) : backend_(std::move(backend)) {}

  AudioBackend& backend() const { return *backend_; }

  void play(const std::string& clip, float volume) override { backend_->play(clip, volume); }
  void start_loop(int source_id, const std::string& clip, float volume) override {
    backend_->start_loop(loop_id(source_id), clip, volume);
  }
  void set_loop_volume(int source_id, float volume) override {
    backend_->set_loop_volume(loop_id(source_id), volume);
  }
  void stop_loop(int source_id) override { backend_->stop_loop(loop_id(source_id)); }
  float clip_length(const std::string& clip) const override {
    return static_cast<float>(backend_->clip_length(clip));
  }
  void set_muted(bool muted) override { backend_->set_muted(muted); }

 private:
  static std::uint64_t loop_id(int source_id) { return static_cast<std::uint64_t>(static_cast<unsigned>(source_id)); }

  std::unique_ptr<AudioBackend> backend_;
};

}  // namespace qb::platform
