#pragma once
#include <string>

#include "platform/engine/Component.h"

namespace qb::platform {

class AudioSystem;

// A sound an object makes: a clip with a volume, looping or not. A looping source keeps playing
// until stopped; a non-looping play or a one-shot counts as playing for the clip's length. A muted,
// disabled or hidden source plays nothing (a muted one still counts as playing, silently, and is
// heard again when unmuted if it loops). Hiding or disabling a source stops it.
class AudioSource : public Component {
 public:
  std::string clip;
  float volume = 1.0f;        // [0, 1], times the master volume
  bool loop = false;
  bool mute = false;
  bool play_on_awake = false;  // starts playing when enabled

  void play();
  void stop();
  // Holds the play where it is. A loop restarts from its beginning on unpause; a one-shot already
  // sent keeps sounding on the output, but stops counting as playing until unpaused.
  void pause();
  void unpause();
  void play_one_shot(const std::string& clip_name, float volume_scale = 1.0f);
  bool is_playing() const;
  bool is_paused() const { return paused_; }
  // The id the output knows this source's loop by (0 before it is first enabled).
  int id() const { return id_; }

  void on_enable() override;
  void on_disable() override;

  // Called by the AudioSystem each frame: brings the output's loop in line with this source.
  void sync();

 private:
  AudioSystem* system() const;
  double now() const;
  float output_volume(float scale = 1.0f) const;
  void stop_output_loop();

  int id_ = 0;
  bool playing_ = false;     // play() called and not stopped (loops) or within the clip (one play)
  bool paused_ = false;
  double ends_at_ = 0.0;     // unscaled seconds: end of the non-looping play and one-shots
  double paused_left_ = 0.0;  // seconds of it left when paused
  bool loop_on_output_ = false;
  std::string loop_clip_;    // what the output loop plays
  float loop_volume_ = 0.0f;  // last volume sent for it
  bool warned_no_system_ = false;
};

}  // namespace qb::platform
