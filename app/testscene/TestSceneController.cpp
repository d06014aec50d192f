/*
 * Drives the scene's widgets through references filled in from outside. start asks for the banner,
 * then runs one update; each update moves the player and rewrites its position text, while the
 * remaining methods answer button presses. Services are looked up on the device at each use and
 * skipped when absent.
 */
#include "app/testscene/TestSceneController.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/ads/AdService.h"
#include "platform/engine/Device.h"
#include "platform/engine/GameObject.h"
#include "platform/input/Input.h"
#include "platform/share/ShareService.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiRefs.h"

namespace qb::app::test_scene {

using namespace qb::platform;

void TestSceneController::start() {
  if (auto* ads = device().subsystem<AdService>(); ads && show_banner) {
    ads->initialize();
    ads->show_banner();
  }
  update();
}

void TestSceneController::update() {
  GameObject* p = player.get();
  Input* input = device().subsystem<Input>();
  if (!p || !input) return;
  // Keys and stick add up but are held to full speed: 1.0 + 0.5 still gives 1.0, or 0.05 units in
  // a 1/60 second frame.
  const float push = std::clamp(input->axis_raw("Horizontal") + input->joystick(stick_name).x, -1.0f, 1.0f);
  Vec3 at = p->transform().position();
  at.x = std::clamp(at.x + push * kPlayerSpeed * device().time().delta_time, -kPlayerReach, kPlayerReach);
  p->transform().set_position(at);
  double shown = std::round(static_cast<double>(at.x) * 10.0) / 10.0;
  // At x = -0.04 the rounding gives -0.0, which compares equal to 0.0, so the assignment drops the
  // sign before printing.
  if (shown == 0.0) shown = 0.0;  // never "-0.0"
  char line[32];
  std::snprintf(line, sizeof line, "x = %.1f", shown);
  set_text(player_position, line);
}

void TestSceneController::greet() {
  const std::string name = text_of(name_field);
  set_text(greeting, name.empty() ? "Hello, whoever you are!" : "Hello, " + name + "!");
}

void TestSceneController::count() { set_text(counter, "Clicks: " + std::to_string(++clicks_)); }

void TestSceneController::show_popup() { show(popup); }
void TestSceneController::close_popup() { hide(popup); }

void TestSceneController::share_code() {
  if (auto* share = device().subsystem<ShareService>()) {
    share->share_text({"Quillbox party", "Join my Quillbox party with the code QB7K2M", "Share the party code"});
  }
}

}  // namespace qb::app::test_scene
