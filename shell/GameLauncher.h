#pragma once
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"

namespace qb::platform {
class Button;
class Image;
class InputField;
class Text;
}  // namespace qb::platform

namespace qb::shell {

using platform::Ref;

// The launcher hub: portrait screen, the nickname, the sound switch, the banner, and opening a
// game scene by build index behind the loading screen.
class GameLauncher : public platform::Component {
 public:
  Ref<platform::GameObject> LoadingScreen;
  Ref<platform::GameObject> NicknamePanel;
  Ref<platform::InputField> NickNameText;
  Ref<platform::Button> SaveNameButton;
  Ref<platform::Text> PlayerNameText;
  std::string playerName;
  Ref<platform::Image> SoundOnOfimage;
  std::string SounOnSprite;    // sprite name
  std::string SoundOffSprite;  // sprite name
  // Asks before the app closes when Escape is pressed on the hub (Quit / Stay).
  Ref<platform::GameObject> QuitPanel;

  void start() override;
  void update() override;

  void LaunchGame(int x);
  void SaveNickName();
  void AdjustSound();
  void ExitGame();
  // Closes the quit question.
  void StayInHub();

 private:
  void UpdateSoundSettings();
  platform::Routine launch(int x);
};

}  // namespace qb::shell
