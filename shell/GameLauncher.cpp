#include "shell/GameLauncher.h"

#include "party/UiRefs.h"
#include "platform/ads/AdService.h"
#include "platform/engine/Device.h"
#include "platform/engine/Settings.h"
#include "platform/ui/Image.h"

namespace qb::shell {

using party::hide;
using party::show;

void GameLauncher::start() {
  auto& settings = device().settings();
  if (!settings.has("SoundVolume")) settings.set_int("SoundVolume", 1);
  device().set_orientation(platform::Orientation::Portrait);
  if (settings.has("PlayerName")) {
    playerName = settings.get_string("PlayerName");
  } else {
    show(NicknamePanel);
  }
  hide(LoadingScreen);
  party::set_text(PlayerNameText, playerName);
  UpdateSoundSettings();
  if (auto* ads = device().subsystem<platform::AdService>()) ads->show_banner();
}

void GameLauncher::update() {
  if (!party::shown(NicknamePanel)) return;
  party::set_interactable(SaveNameButton, party::text_units(party::text_of(NickNameText)) > 2);
}

void GameLauncher::SaveNickName() {
  auto& settings = device().settings();
  settings.set_string("PlayerName", party::text_of(NickNameText));
  hide(NicknamePanel);
  playerName = settings.get_string("PlayerName");
  party::set_text(PlayerNameText, playerName);
}

void GameLauncher::AdjustSound() {
  auto& settings = device().settings();
  const int v = settings.get_int("SoundVolume");
  if (v == 0) {
    settings.set_int("SoundVolume", 1);
  } else if (v == 1) {
    settings.set_int("SoundVolume", 0);
  }
  UpdateSoundSettings();
}

void GameLauncher::UpdateSoundSettings() {
  const int v = device().settings().get_int("SoundVolume");
  auto* image = SoundOnOfimage.get();
  if (!image) return;
  if (v == 1) {
    image->sprite = SounOnSprite;
  } else if (v == 0) {
    image->sprite = SoundOffSprite;
  }
}

void GameLauncher::LaunchGame(int x) { start_routine("launch", launch(x)); }

platform::Routine GameLauncher::launch(int x) {
  show(LoadingScreen);
  co_await platform::wait_seconds(0.0f);
  device().load_scene(x);
}

void GameLauncher::ExitGame() { device().quit(); }

}  // namespace qb::shell
