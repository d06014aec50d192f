#pragma once
#include <string>

namespace qb::platform {

// Where the audio model sends sound: a mixer back end in the app, a recorder in tests and headless
// runs. Volumes are final (source volume times master volume), in [0, 1].
class SoundOutput {
 public:
  virtual ~SoundOutput() = default;

  // Plays a clip once, to its end; it cannot be stopped.
  virtual void play(const std::string& clip, float volume) = 0;
  // Starts looping a clip for a source, replacing any loop that source already has.
  virtual void start_loop(int source_id, const std::string& clip, float volume) = 0;
  virtual void set_loop_volume(int source_id, float volume) = 0;
  virtual void stop_loop(int source_id) = 0;
  // Seconds, or 0 or less for an unknown clip.
  virtual float clip_length(const std::string& clip) const = 0;
  // Silences (or restores) everything, loops included, without stopping anything.
  virtual void set_muted(bool muted) = 0;
};

}  // namespace qb::platform
