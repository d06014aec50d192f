#pragma once

#include <cstdint>
#include <string_view>

namespace qb::platform {

// Plays named sound clips. Volumes are 0..1 (clamped); clips are short one-shots ("click",
// "pop", "note3", ...) or loops started under a caller-chosen id ("music"). Unknown clip names
// are ignored. Engine-free: the engine's audio model drives an implementation of this.
class AudioBackend {
 public:
  virtual ~AudioBackend() = default;

  // Plays the clip once, overlapping whatever else is playing.
  virtual void play(std::string_view clip, float volume) = 0;
  // Starts the clip looping under `loop_id`, replacing what that id was playing.
  virtual void start_loop(std::uint64_t loop_id, std::string_view clip, float volume) = 0;
  virtual void set_loop_volume(std::uint64_t loop_id, float volume) = 0;
  // Fades the loop out (unknown ids are ignored).
  virtual void stop_loop(std::uint64_t loop_id) = 0;
  // Silences every one-shot and loop this backend started.
  virtual void stop_all() = 0;
  // Master mute: while muted nothing is heard; loops keep their place and volume.
  virtual void set_muted(bool muted) = 0;
  virtual bool muted() const = 0;

  virtual bool has_clip(std::string_view clip) const = 0;
  // Clip length in seconds (one pass of a loop); 0 for unknown clips.
  virtual double clip_length(std::string_view clip) const = 0;
};

}  // namespace qb::platform
