/*
 * Declares a component that plays a scene's music and effects, with static calls that reach it
 * through the device, so callers need no reference to it. The scene fills in the clip names before
 * start runs, and awake creates the sources. Volume calls act on those sources directly and are
 * not written to the settings.
 */
#pragma once
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace qb::platform {
class AudioSource;
class Device;
}  // namespace qb::platform

namespace qb::shell {

using platform::Ref;

// Background music and one-shot effects, with a static instance; ignores the sound switch.
// The static operations act on the device's `Instance`.
class SoundManager : public platform::Component {
 public:
  std::string musicsMenu;
  float musicMenuVolume = 0.5f;
  std::string musicsGame;
  float musicsGameVolume = 0.5f;
  std::string soundClick;
  std::string soundGamefinish;
  std::string soundGameover;
  // Both references are empty until awake runs, and the static calls check them before use.
  Ref<platform::AudioSource> musicAudio;
  Ref<platform::AudioSource> soundFx;

  void awake() override;
  void start() override;

  static float MusicVolume(platform::Device& d);
  static void set_MusicVolume(platform::Device& d, float v);
  static float SoundVolume(platform::Device& d);
  static void set_SoundVolume(platform::Device& d, float v);

  // Leaving out the volume is the same as passing 1.
  static void PlaySfx(platform::Device& d, const std::string& clip);
  static void PlaySfx(platform::Device& d, const std::string& clip, float volume);
  static void PlayMusic(platform::Device& d, const std::string& clip);
  static void PlayMusic(platform::Device& d, const std::string& clip, float volume);
  // The source decides the treatment: the instance's musicAudio has its clip replaced and played,
  // and another source gets a one-shot.
  static void PlaySound(platform::Device& d, const std::string& clip, platform::AudioSource* audioOut);
  static void PlaySound(platform::Device& d, const std::string& clip, platform::AudioSource* audioOut,
                        float volume);
};

}  // namespace qb::shell
