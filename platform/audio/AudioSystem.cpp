/*
 * Holds the sources of one device and passes their sound to the output it owns. Sources register
 * when enabled and unregister when disabled; in between, each frame syncs their loops. Master
 * volume reaches one-shots as they are sent and loops at their next sync.
 */
#include "platform/audio/AudioSystem.h"

#include <algorithm>

#include "platform/audio/AudioSource.h"
#include "platform/audio/SoundOutput.h"
#include "platform/engine/Device.h"
#include "platform/engine/Log.h"

namespace qb::platform {

AudioSystem::AudioSystem(Device& device, std::unique_ptr<SoundOutput> output)
    : device_(&device), output_(std::move(output)) {}

AudioSystem::~AudioSystem() = default;

void AudioSystem::set_master_volume(float volume) { master_volume_ = std::clamp(volume, 0.0f, 1.0f); }

void AudioSystem::set_muted(bool muted) {
  if (muted == muted_) return;
  muted_ = muted;
  output_->set_muted(muted);
}

void AudioSystem::play(const std::string& clip, float volume) {
  if (clip_length(clip) <= 0.0f) {
    device_->log().warn("sound '{}' not played: the output has no such clip", clip);
    return;
  }
  output_->play(clip, std::clamp(volume, 0.0f, 1.0f) * master_volume_);
}

float AudioSystem::clip_length(const std::string& clip) const {
  // An empty name counts as unknown and never reaches the output.
  return clip.empty() ? 0.0f : output_->clip_length(clip);
}

int AudioSystem::add_source(AudioSource& source) {
  sources_.push_back(source.ref<AudioSource>());
  return next_id_++;
}

void AudioSystem::remove_source(const AudioSource& source) {
  // References to destroyed sources are dropped in the same pass.
  std::erase_if(sources_, [&](const Ref<AudioSource>& s) { return !s || s.get() == &source; });
}

void AudioSystem::on_after_routines(Device&) {
  // Iterating a copy keeps the loop valid if a sync changes sources_.
  const auto sources = sources_;  // a sync never adds sources, but stay safe against it
  for (const Ref<AudioSource>& s : sources) {
    if (AudioSource* src = s.get()) src->sync();
  }
  std::erase_if(sources_, [](const Ref<AudioSource>& s) { return !s; });
}

}  // namespace qb::platform
