#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Ref.h"
#include "platform/engine/Subsystem.h"

namespace qb::platform {

class AudioSource;
class Device;
class SoundOutput;

// The sound of one device: the listener's (master) volume, the global mute, and the bridge from
// AudioSource components to a SoundOutput.
//
// Frame placement: one-shots go out at once, from whatever code plays them. Loops are reconciled
// in on_after_routines: a looping source that should be heard (playing, not paused, not muted,
// enabled and shown) has a loop on the output at source volume * master volume; volume changes
// made during the frame reach the output there. Clip ends are timed in unscaled seconds, since
// sound keeps playing through a paused game.
class AudioSystem : public Subsystem {
 public:
  AudioSystem(Device& device, std::unique_ptr<SoundOutput> output);
  ~AudioSystem() override;

  SoundOutput& output() const { return *output_; }
  Device& device() const { return *device_; }

  float master_volume() const { return master_volume_; }
  void set_master_volume(float volume);  // [0, 1]
  bool muted() const { return muted_; }
  void set_muted(bool muted);

  // A one-shot that belongs to no source (interface clicks); volume in [0, 1].
  void play(const std::string& clip, float volume = 1.0f);
  // Seconds; 0 or less for an unknown clip.
  float clip_length(const std::string& clip) const;

  // Called by AudioSource: ids are unique per device and never reused.
  int add_source(AudioSource& source);
  void remove_source(const AudioSource& source);

  void on_after_routines(Device& device) override;

 private:
  Device* device_;
  std::unique_ptr<SoundOutput> output_;
  float master_volume_ = 1.0f;
  bool muted_ = false;
  int next_id_ = 1;
  std::vector<Ref<AudioSource>> sources_;
};

}  // namespace qb::platform
