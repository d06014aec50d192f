#pragma once
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace qb::platform {
class AudioSource;
}

namespace qb::shell {

using platform::Ref;

// The scene's click and effect sources; obeys the sound switch ("SoundVolume" = 1 means on).
class Soundmanager : public platform::Component {
 public:
  Ref<platform::AudioSource> user_click_sound;
  Ref<platform::AudioSource> opponent_click_sound;
  Ref<platform::AudioSource> level_complete_sound;
  Ref<platform::AudioSource> level_fail_sound;
  Ref<platform::AudioSource> click_sound;
  Ref<platform::AudioSource> SFX_AC;
  std::string Ring_Collect_Sound;  // clip
  std::string BirdJump;            // clip

  void awake() override;
  void start() override;

  void PlayRingCollectSFX();
  void PlayBirdJump();
  // The menu's Play button click.
  void play_click();
  // A balloon pop by the local player or the computer opponent.
  void play_user_click();

 private:
  bool sound_on() const;
};

}  // namespace qb::shell
