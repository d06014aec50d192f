/*
 * Applies the stored sound switch in two ways. At start it enables or disables the assigned
 * sources, which is what play_click and play_user_click depend on, while the effect methods read
 * the setting again on each call.
 */
#include "shell/Soundmanager.h"

#include "platform/audio/AudioSource.h"
#include "platform/engine/Device.h"
#include "platform/engine/Settings.h"
#include "shell/ProfileKeys.h"

namespace qb::shell {

void Soundmanager::awake() { register_instance(this); }

bool Soundmanager::sound_on() const { return get(device().settings(), kSoundVolume) == 1; }

void Soundmanager::start() {
  const bool on = sound_on();
  for (const auto* s : {&user_click_sound, &opponent_click_sound, &level_complete_sound,
                        &level_fail_sound, &click_sound, &SFX_AC}) {
    // Unassigned references are skipped, so a scene may set just the sources it uses.
    if (auto* src = s->get()) src->set_enabled(on);
  }
}

void Soundmanager::PlayRingCollectSFX() {
  if (!sound_on()) return;
  if (auto* s = SFX_AC.get()) s->play_one_shot(Ring_Collect_Sound, 1.0f);
}

void Soundmanager::PlayBirdJump() {
  if (!sound_on()) return;
  if (auto* s = SFX_AC.get()) s->play_one_shot(BirdJump, 1.0f);
}

void Soundmanager::play_click() {
  if (auto* s = click_sound.get()) s->play();
}

void Soundmanager::play_user_click() {
  if (auto* s = user_click_sound.get()) s->play();
}

}  // namespace qb::shell
