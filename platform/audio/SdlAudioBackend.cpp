/*
 * Synthesises the clip catalogue into mixer chunks once, at construction, then plays them on
 * channels it picks itself. Loops are tracked by caller id and one-shots by channel, each with its
 * unmuted volume, so that muting can silence a channel and later restore it. Other code may use
 * the same mixer, so stopping everything or changing a one-shot's volume first checks that the
 * channel holds one of this object's chunks. Without an open device no loop is ever registered,
 * and the playback calls do nothing.
 */
#include "platform/audio/SdlAudioBackend.h"

#include "platform/audio/ClipSynth.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>

namespace qb::platform {
namespace {

constexpr int kLoopFadeInMs = 250;
constexpr int kLoopFadeOutMs = 200;

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

}  // namespace

SdlAudioBackend::SdlAudioBackend(const SdlAudioParams& params)
    : log_(params.logger ? params.logger : spdlog::default_logger()) {
  open(params);
}

// Each flag is set right after its step succeeds, so the destructor undoes just the steps that
// were completed.
void SdlAudioBackend::open(const SdlAudioParams& params) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    log_->warn("audio: no sound device ({}); continuing without sound", SDL_GetError());
    return;
  }
  subsystem_ = true;
  if (Mix_OpenAudio(params.frequency, AUDIO_S16SYS, 2, params.buffer_samples) != 0) {
    log_->warn("audio: cannot open the sound device ({}); continuing without sound", Mix_GetError());
    return;
  }
  device_open_ = true;
  int frequency = params.frequency;
  Uint16 format = 0;
  int channels = 0;
  // The device may run at another rate than requested, and the clips are synthesised at the rate
  // reported here.
  Mix_QuerySpec(&frequency, &format, &channels);
  // Passing -1 only asks for the count. The pool is grown but never shrunk, since shrinking would
  // halt sounds on the removed channels.
  if (Mix_AllocateChannels(-1) < params.channels) {
    Mix_AllocateChannels(params.channels);
  }
  for (const synth::ClipInfo& info : synth::catalogue()) {
    const std::vector<float> samples = synth::synthesize(info.name, frequency);
    const std::vector<std::uint8_t> wav = synth::to_wav(samples, frequency);
    // The mixer converts the WAV to the device's format and keeps its own copy.
    Mix_Chunk* c = Mix_LoadWAV_RW(SDL_RWFromConstMem(wav.data(), static_cast<int>(wav.size())), 1);
    if (c == nullptr) {
      log_->warn("audio: cannot prepare clip '{}': {}", info.name, Mix_GetError());
      continue;
    }
    chunks_.emplace(std::string(info.name), c);
  }
}

SdlAudioBackend::~SdlAudioBackend() {
  // Chunks go before the mixer closes, and the mixer before the SDL subsystem quits.
  if (device_open_) {
    stop_all();
    for (auto& [name, c] : chunks_) {
      Mix_FreeChunk(c);  // also halts any channel still playing it
    }
    Mix_CloseAudio();
  }
  if (subsystem_) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
}

Mix_Chunk* SdlAudioBackend::chunk(std::string_view clip) {
  if (auto it = chunks_.find(clip); it != chunks_.end()) {
    return it->second;
  }
  // The insert succeeds only the first time, so a missing clip requested repeatedly is logged
  // once.
  if (warned_.insert(std::string(clip)).second) {
    log_->warn("audio: unknown clip '{}'", clip);
  }
  return nullptr;
}

// The mixer remembers a channel's last chunk after it finishes, so true does not mean that sound
// is playing; playing_channels also asks Mix_Playing.
bool SdlAudioBackend::owns(int channel) const {
  const Mix_Chunk* playing = Mix_GetChunk(channel);
  return playing != nullptr && std::any_of(chunks_.begin(), chunks_.end(),
                                           [&](const auto& entry) { return entry.second == playing; });
}

int SdlAudioBackend::free_channel() const {
  const int count = Mix_AllocateChannels(-1);
  for (int ch = 0; ch < count; ++ch) {
    if (Mix_Playing(ch) == 0) {
      return ch;
    }
  }
  return -1;
}

void SdlAudioBackend::apply_volume(int channel, float volume) const {
  // MIX_MAX_VOLUME is 128, so a volume of 0.5 sets the channel to 64.
  Mix_Volume(channel, muted_ ? 0 : static_cast<int>(std::lround(clamp01(volume) * MIX_MAX_VOLUME)));
}

void SdlAudioBackend::play(std::string_view clip, float volume) {
  // A one-shot requested while muted is dropped, so unmuting never reveals its tail. A loop does
  // start while muted, at volume 0, and becomes audible on unmuting.
  if (!device_open_ || muted_) {
    return;
  }
  Mix_Chunk* c = chunk(clip);
  const int ch = c != nullptr ? free_channel() : -1;
  if (ch < 0) {
    return;  // every channel busy: dropping a one-shot beats cutting another sound off
  }
  // Volume first, so the very first samples already play at it.
  apply_volume(ch, volume);
  if (Mix_PlayChannel(ch, c, 0) >= 0) {
    one_shots_[ch] = clamp01(volume);
  }
}

void SdlAudioBackend::start_loop(std::uint64_t loop_id, std::string_view clip, float volume) {
  if (!device_open_) {
    return;
  }
  // The old loop is halted without a fade, which frees its channel for the search below. It ends
  // even when the new clip turns out to be unknown.
  if (auto it = loops_.find(loop_id); it != loops_.end()) {
    Mix_HaltChannel(it->second.channel);
    loops_.erase(it);
  }
  Mix_Chunk* c = chunk(clip);
  const int ch = c != nullptr ? free_channel() : -1;
  if (ch < 0) {
    return;
  }
  apply_volume(ch, volume);
  if (Mix_FadeInChannel(ch, c, -1, kLoopFadeInMs) >= 0) {
    // A finished one-shot may have left its entry for this channel. If it stayed, set_muted would
    // apply that old volume after the loop's own, because the chunk still counts as owned.
    one_shots_.erase(ch);
    loops_[loop_id] = {ch, clamp01(volume)};
  }
}

void SdlAudioBackend::set_loop_volume(std::uint64_t loop_id, float volume) {
  if (auto it = loops_.find(loop_id); it != loops_.end()) {
    it->second.volume = clamp01(volume);
    apply_volume(it->second.channel, volume);
  }
}

void SdlAudioBackend::stop_loop(std::uint64_t loop_id) {
  if (auto it = loops_.find(loop_id); it != loops_.end()) {
    // The id is forgotten at once and can be reused, while the channel stays busy until the fade
    // ends.
    Mix_FadeOutChannel(it->second.channel, kLoopFadeOutMs);
    loops_.erase(it);
  }
}

void SdlAudioBackend::stop_all() {
  if (!device_open_) {
    return;
  }
  const int count = Mix_AllocateChannels(-1);
  for (int ch = 0; ch < count; ++ch) {
    // Scanning channels rather than loops_ also catches loops that are fading out and no longer
    // tracked.
    if (owns(ch)) {
      Mix_HaltChannel(ch);
    }
  }
  loops_.clear();
  one_shots_.clear();
}

void SdlAudioBackend::set_muted(bool muted) {
  muted_ = muted;
  if (!device_open_) {
    return;
  }
  for (const auto& [id, loop] : loops_) {
    apply_volume(loop.channel, loop.volume);
  }
  for (const auto& [ch, volume] : one_shots_) {
    if (owns(ch)) {
      apply_volume(ch, volume);
    }
  }
}

// Answered from the catalogue rather than the loaded chunks, so the result is the same without a
// device.
bool SdlAudioBackend::has_clip(std::string_view clip) const { return synth::find_clip(clip) != nullptr; }

double SdlAudioBackend::clip_length(std::string_view clip) const {
  const synth::ClipInfo* info = synth::find_clip(clip);
  return info != nullptr ? info->seconds : 0.0;
}

int SdlAudioBackend::playing_channels() const {
  if (!device_open_) {
    return 0;
  }
  int playing = 0;
  const int count = Mix_AllocateChannels(-1);
  for (int ch = 0; ch < count; ++ch) {
    playing += (Mix_Playing(ch) != 0 && owns(ch)) ? 1 : 0;
  }
  return playing;
}

}  // namespace qb::platform
