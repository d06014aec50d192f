/*
 * Runs the hub screen: start loads the saved nickname and sound setting into the widgets, update
 * polls Escape and the typed name, and the other methods answer buttons. Handlers write the
 * settings first and redraw from what reads back. Which panels are visible is also the state that
 * update tests, so there is no separate mode flag.
 */
#include "shell/GameLauncher.h"

#include "platform/ui/UiRefs.h"
#include "platform/ads/AdService.h"
#include "platform/engine/Device.h"
#include "platform/engine/Settings.h"
#include "platform/input/Input.h"
#include "shell/ProfileKeys.h"
#include "platform/ui/Image.h"

namespace qb::shell {

using platform::hide;
using platform::show;

void GameLauncher::start() {
  auto& settings = device().settings();
  // A value of another type reads as absent, as does an empty nickname (nothing to show).
  if (!settings.has_int(kSoundVolume.name)) set(settings, kSoundVolume, 1);
  device().set_orientation(platform::Orientation::Portrait);
  playerName = nickname(settings);
  if (playerName.empty()) {
    show(NicknamePanel);
  }
  hide(LoadingScreen);
  platform::set_text(PlayerNameText, playerName);
  UpdateSoundSettings();
  if (auto* ads = device().subsystem<platform::AdService>()) ads->show_banner();
}

void GameLauncher::update() {
  // Escape asks whether to quit (or takes the question back); not while the nickname is asked for
  // or a game is loading.
  if (const auto* input = device().subsystem<platform::Input>();
      input && input->key_down("escape") && !platform::shown(NicknamePanel) && !platform::shown(LoadingScreen)) {
    if (platform::shown(QuitPanel)) {
      hide(QuitPanel);
    } else {
      show(QuitPanel);
    }
  }
  if (!platform::shown(NicknamePanel)) return;
  // Rechecked on each update while the panel is open: a count of 2 keeps Save off, 3 turns it on.
  platform::set_interactable(SaveNameButton, platform::text_units(platform::text_of(NickNameText)) > 2);
}

void GameLauncher::SaveNickName() {
  auto& settings = device().settings();
  set(settings, kPlayerName, platform::text_of(NickNameText));
  hide(NicknamePanel);
  // Read back through nickname() as in start, so the label shows the same name now and on the next
  // visit.
  playerName = nickname(settings);
  platform::set_text(PlayerNameText, playerName);
}

void GameLauncher::AdjustSound() {
  auto& settings = device().settings();
  const int v = get(settings, kSoundVolume);
  if (v == 0) {
    set(settings, kSoundVolume, 1);
  } else if (v == 1) {
    set(settings, kSoundVolume, 0);
  }
  UpdateSoundSettings();
}

void GameLauncher::UpdateSoundSettings() {
  const int v = get(device().settings(), kSoundVolume);
  auto* image = SoundOnOfimage.get();
  if (!image) return;
  if (v == 1) {
    image->sprite = SounOnSprite;
  } else if (v == 0) {
    image->sprite = SoundOffSprite;
  }
}

void GameLauncher::LaunchGame(int x) { start_routine("launch", launch(x)); }

// The loading screen goes up before the wait, which also makes update ignore Escape while the load
// is pending.
platform::Routine GameLauncher::launch(int x) {
  show(LoadingScreen);
  co_await platform::wait_seconds(0.0f);
  device().load_scene(x);
}

void GameLauncher::ExitGame() { device().quit(); }

void GameLauncher::StayInHub() { hide(QuitPanel); }

}  // namespace qb::shell
