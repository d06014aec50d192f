#include "games/racer/CarController.h"

#include <algorithm>
#include <cmath>

#include "games/racer/CAmeraFollowRacer.h"
#include "games/racer/Checkpoint_Racer.h"
#include "games/racer/FinishLine_Racer.h"
#include "games/racer/GameManager_Racer.h"
#include "party/DisplayPlayerName.h"
#include "party/MenuController.h"
#include "platform/engine/Contact.h"
#include "platform/engine/Device.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/input/Input.h"
#include "platform/net/NetworkService.h"
#include "platform/net/NetworkView.h"
#include "platform/physics2d/BoxCollider2D.h"
#include "platform/physics2d/Rigidbody2D.h"
#include "platform/ui/UiRefs.h"
#include "shell/ProfileKeys.h"

namespace qb::games::racer {

void CarController::awake() {
  if (auto* v = game_object().get_component<platform::NetworkView>()) {
    v->register_rpc("SetDisplayName", this, &CarController::SetDisplayName);
  }
}

bool CarController::is_mine() const {
  return platform::NetworkView::is_mine(game_object(), false);
}

bool CarController::from_owner() const {
  return platform::NetworkView::from_owner(game_object(), false);
}

int CarController::own_number() const {
  auto* g = instance<GameManager_Racer>();
  return g ? g->own_number() : 1;
}

void CarController::start() {
  auto* body = game_object().get_component<platform::Rigidbody2D>();
  if (!is_mine()) {
    // The other device's car: moved only by its owner's position updates, and driven through.
    // Each device sees it a little late, so a knock on one screen would be none on the other.
    if (body) body->body_type = platform::RigidbodyType2D::Kinematic;
    if (auto* shape = game_object().get_component<platform::BoxCollider2D>()) shape->is_trigger = true;
    return;
  }
  CurrentCheckPoint = kAllPassed;
  if (auto* cam = instance<CAmeraFollowRacer>()) cam->set_target(&game_object(), true);
  if (body) rb = body->ref<platform::Rigidbody2D>();
  if (auto* v = game_object().get_component<platform::NetworkView>()) {
    v->rpc("SetDisplayName", platform::RpcTarget::All, shell::nickname(device().settings()), own_number());
  }
}

void CarController::SetDisplayName(std::string name, int number) {
  auto* v = game_object().get_component<platform::NetworkView>();
  auto* n = device().subsystem<platform::NetworkService>();
  int owner_number = number;
  if (v && n && !v->is_mine()) {
    const platform::Player* owner = n->player(v->owner_actor());
    owner_number = owner && owner->is_master_client ? 1 : 2;
  } else if (v && v->is_mine()) {
    owner_number = own_number();
  }
  if (!from_owner() || (number != 1 && number != 2) || number != owner_number) {
    log().warn("SetDisplayName for player {} ignored: not from the car's owner or not the owner's number", number);
    return;
  }
  auto* m = instance<party::MenuController>();
  if (!m) return;
  party::DisplayPlayerName* label = (number == 1 ? m->Player_1_Name_Display : m->Player_2_Name_Display).get();
  if (!label) return;
  label->follow(game_object());
  if (name.empty() || name.size() > kLongestName) {
    log().warn("SetDisplayName: a name of {} bytes refused; the room's name stays", name.size());
    return;
  }
  platform::set_text(label->NameText, name);
}

platform::Vec2 CarController::forward() const {
  const platform::Vec3 up = transform().up();
  return {up.x, up.y};
}

void CarController::fixed_update() {
  if (!is_mine() || !rb.get()) return;
  auto* g = instance<GameManager_Racer>();
  float h = 0.0f;
  float v = 0.0f;
  if (g && g->driving_open()) {
    if (const auto* in = device().subsystem<platform::Input>()) {
      const platform::Vec2 stick = in->joystick(kJoystickName);
      // The arrow keys stand in for the stick on a keyboard.
      h = std::clamp(stick.x + in->axis("Horizontal"), -1.0f, 1.0f);
      v = std::clamp(stick.y + in->axis("Vertical"), -1.0f, 1.0f);
    }
  }
  drive(h, v);
}

void CarController::drive(float h, float v) {
  platform::Rigidbody2D* body = rb.get();
  if (!body) return;
  const platform::Vec2 ahead = forward();
  const platform::Vec2 side{ahead.y, -ahead.x};  // the car's local +x, to its right
  const platform::Vec2 velocity = body->velocity();
  body->add_force(ahead * (v * acceleration));
  // Steering grows with speed, so a car at rest does not turn, and reverses when rolling backwards.
  const float u = glm::length(velocity);
  const float s = h * steering * u / kSteeringSpeed;
  const float d = glm::dot(velocity, ahead);
  // Turned through its angular velocity, so that the step reaches the new rotation while walls
  // still push back (a rotation placed by hand could wedge a corner into a wall).
  body->set_angular_velocity((d >= 0.0f ? -s : s) / platform::Time::kFixedDeltaTime);
  // Grip: sliding sideways is damped.
  const float w = glm::dot(velocity, side);
  body->add_force(side * (-kGrip * w));
}

void CarController::on_trigger_enter(const platform::Collision& contact) {
  if (!is_mine()) return;
  const platform::GameObject* other = contact.other.get();
  if (!other) return;
  if (other->get_component<FinishLine_Racer>() && CurrentCheckPoint == kAllPassed) {
    CurrentCheckPoint = 1;
    playerid = own_number();
    if (auto* g = instance<GameManager_Racer>()) g->report_lap(playerid);
  }
  if (const auto* cp = other->get_component<Checkpoint_Racer>()) {
    if (cp->CheckpointNumber == CurrentCheckPoint) ++CurrentCheckPoint;
  }
}

}  // namespace qb::games::racer
