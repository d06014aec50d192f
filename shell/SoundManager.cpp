/*
 * Plays looping music and one-shot effects through two audio sources that awake adds to the
 * component's own object. The static calls find the component through the device's registered
 * instance and pass one of its sources down to the last PlaySound, which tells music from effects
 * by comparing that source with musicAudio. Until an instance is registered, volume reads give 0,
 * and volume writes, PlaySfx and PlayMusic do nothing.
 */
#include "shell/SoundManager.h"

#include "platform/audio/AudioSource.h"
#include "platform/engine/Device.h"
#include "platform/engine/GameObject.h"

namespace qb::shell {

namespace {
SoundManager* instance_of(platform::Device& d) { return d.instances().get<SoundManager>(); }
}  // namespace

void SoundManager::awake() {
  register_instance(this);
  auto& music = game_object().add_component<platform::AudioSource>();
  music.loop = true;
  music.volume = 0.5f;
  musicAudio = music.ref<platform::AudioSource>();
  soundFx = game_object().add_component<platform::AudioSource>().ref<platform::AudioSource>();
}

// Relies on awake having run, since PlayMusic looks up the registered instance and its music
// source. An empty musicsGame leaves the scene without music.
void SoundManager::start() { PlayMusic(device(), musicsGame, musicsGameVolume); }

float SoundManager::MusicVolume(platform::Device& d) {
  auto* i = instance_of(d);
  return i && i->musicAudio ? i->musicAudio->volume : 0.0f;
}
void SoundManager::set_MusicVolume(platform::Device& d, float v) {
  if (auto* i = instance_of(d); i && i->musicAudio) i->musicAudio->volume = v;
}
float SoundManager::SoundVolume(platform::Device& d) {
  auto* i = instance_of(d);
  return i && i->soundFx ? i->soundFx->volume : 0.0f;
}
void SoundManager::set_SoundVolume(platform::Device& d, float v) {
  if (auto* i = instance_of(d); i && i->soundFx) i->soundFx->volume = v;
}

void SoundManager::PlaySfx(platform::Device& d, const std::string& clip) {
  auto* i = instance_of(d);
  PlaySound(d, clip, i ? i->soundFx.get() : nullptr);
}
void SoundManager::PlaySfx(platform::Device& d, const std::string& clip, float volume) {
  auto* i = instance_of(d);
  PlaySound(d, clip, i ? i->soundFx.get() : nullptr, volume);
}
void SoundManager::PlayMusic(platform::Device& d, const std::string& clip) {
  auto* i = instance_of(d);
  PlaySound(d, clip, i ? i->musicAudio.get() : nullptr);
}
void SoundManager::PlayMusic(platform::Device& d, const std::string& clip, float volume) {
  auto* i = instance_of(d);
  PlaySound(d, clip, i ? i->musicAudio.get() : nullptr, volume);
}

void SoundManager::PlaySound(platform::Device& d, const std::string& clip,
                             platform::AudioSource* audioOut) {
  PlaySound(d, clip, audioOut, 1.0f);
}

void SoundManager::PlaySound(platform::Device& d, const std::string& clip,
                             platform::AudioSource* audioOut, float volume) {
  // Covers an unset clip name as well as the null source that PlaySfx and PlayMusic pass when
  // there is no instance.
  if (clip.empty() || !audioOut) return;
  auto* i = instance_of(d);
  if (i && audioOut == i->musicAudio.get()) {
    // Music plays at the source's own volume; the argument is not applied.
    audioOut->clip = clip;
    audioOut->play();
    return;
  }
  // With an effects volume of 0.8 and an argument of 0.5, the scale passed on is 0.4.
  audioOut->play_one_shot(clip, SoundVolume(d) * volume);
}

}  // namespace qb::shell
