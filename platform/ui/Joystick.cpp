/*
 * Turns the pointer position into a stick value and a knob offset: track() runs on press and drag,
 * reset() on release, cancel and disable, and both end in push(). Input gets values only while
 * registration_ is active, between on_enable and on_disable.
 */
#include "platform/ui/Joystick.h"

#include <algorithm>

#include "platform/engine/Device.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/ui/RectTransform.h"

namespace qb::platform {

const std::string& Joystick::registered_name() const {
  return control_name.empty() ? game_object().name() : control_name;
}

void Joystick::on_enable() {
  if (Input* in = device().subsystem<Input>()) {
    registration_ = in->register_joystick(registered_name(), binding);
  } else {
    log().warn("joystick '{}' has no Input to register with", registered_name());
  }
}

void Joystick::on_disable() {
  Selectable::on_disable();
  // Must come before the release: push() stops at an inactive registration, so the final (0, 0)
  // would not reach Input.
  reset();
  registration_.release();
}

void Joystick::track(Vec2 screen) {
  const auto* rt = game_object().get_component<RectTransform>();
  if (!rt) return;
  const Rect r = rt->screen_rect();
  const float radius = std::max(1e-3f, std::min(r.w, r.h) * 0.5f * range);
  Vec2 d = screen - r.center();
  const float len = glm::length(d);
  if (len > radius) d *= radius / len;
  handle_offset_ = d;
  const Vec2 v = Vec2{d.x, -d.y} / radius;
  // Only the value is cut, the knob still moves: with radius 100, a drag of 5 gives length 0.05,
  // under the default 0.1.
  value_ = glm::length(v) < dead_zone ? Vec2{0.0f} : v;
  push();
}

void Joystick::reset() {
  value_ = Vec2{0.0f};
  handle_offset_ = Vec2{0.0f};
  push();
}

void Joystick::push() {
  if (GameObject* k = knob.get()) k->transform().set_local_position({handle_offset_.x, handle_offset_.y, 0.0f});
  if (!registration_.active()) return;
  if (Input* in = device().subsystem<Input>()) in->update_joystick(registered_name(), value_);
}

}  // namespace qb::platform
