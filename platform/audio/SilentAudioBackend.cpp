/*
 * Logs playing, looping, stopping and muting calls in order and keeps the loops and mute flag they
 * leave, without making sound. Clip names are stored unchecked, so an unknown clip is still logged
 * and can run as a loop, while has_clip and clip_length consult the synth catalogue. Muting
 * neither suppresses later entries nor changes the volumes stored.
 */
#include "platform/audio/SilentAudioBackend.h"

#include "platform/audio/ClipSynth.h"

#include <algorithm>

namespace qb::platform {
namespace {

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

}  // namespace

void SilentAudioBackend::play(std::string_view clip, float volume) {
  calls_.push_back({AudioCall::Kind::Play, std::string(clip), 0, clamp01(volume), false});
}

void SilentAudioBackend::start_loop(std::uint64_t loop_id, std::string_view clip, float volume) {
  calls_.push_back({AudioCall::Kind::StartLoop, std::string(clip), loop_id, clamp01(volume), false});
  // Replaces a loop already held under this id, without logging a StopLoop for it.
  loops_[loop_id] = {std::string(clip), clamp01(volume)};
}

void SilentAudioBackend::set_loop_volume(std::uint64_t loop_id, float volume) {
  calls_.push_back({AudioCall::Kind::SetLoopVolume, {}, loop_id, clamp01(volume), false});
  // An id with no loop is logged above but creates no entry here.
  if (auto it = loops_.find(loop_id); it != loops_.end()) {
    it->second.volume = clamp01(volume);
  }
}

void SilentAudioBackend::stop_loop(std::uint64_t loop_id) {
  calls_.push_back({AudioCall::Kind::StopLoop, {}, loop_id, 0.0f, false});
  loops_.erase(loop_id);
}

void SilentAudioBackend::stop_all() {
  calls_.push_back({AudioCall::Kind::StopAll, {}, 0, 0.0f, false});
  loops_.clear();
}

void SilentAudioBackend::set_muted(bool muted) {
  calls_.push_back({AudioCall::Kind::SetMuted, {}, 0, 0.0f, muted});
  muted_ = muted;
}

bool SilentAudioBackend::has_clip(std::string_view clip) const { return synth::find_clip(clip) != nullptr; }

double SilentAudioBackend::clip_length(std::string_view clip) const {
  const synth::ClipInfo* info = synth::find_clip(clip);
  return info != nullptr ? info->seconds : 0.0;
}

// Loop starts of the same clip are not counted.
std::size_t SilentAudioBackend::play_count(std::string_view clip) const {
  return static_cast<std::size_t>(std::count_if(calls_.begin(), calls_.end(), [&](const AudioCall& c) {
    return c.kind == AudioCall::Kind::Play && c.clip == clip;
  }));
}

}  // namespace qb::platform
