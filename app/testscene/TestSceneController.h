#pragma once
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace qb::platform {
class GameObject;
class InputField;
class Text;
}  // namespace qb::platform

namespace qb::app::test_scene {

// The behaviour of the test scene: greets the typed name, counts clicks, opens and closes the
// popup, shares a party code, and moves the player sprite with the arrow keys or the stick.
class TestSceneController : public platform::Component {
 public:
  static constexpr float kPlayerSpeed = 3.0f;   // world units per second at full stick
  static constexpr float kPlayerReach = 3.2f;   // the player stays within this of the centre

  platform::Ref<platform::InputField> name_field;
  platform::Ref<platform::Text> greeting;
  platform::Ref<platform::Text> counter;
  platform::Ref<platform::Text> player_position;
  platform::Ref<platform::GameObject> popup;
  platform::Ref<platform::GameObject> player;
  std::string stick_name = "Stick";
  bool show_banner = true;  // the house banner along the bottom

  void start() override;
  void update() override;

  void greet();
  void count();
  void show_popup();
  void close_popup();
  void share_code();

 private:
  int clicks_ = 0;
};

}  // namespace qb::app::test_scene
