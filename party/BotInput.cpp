/*
 * Turns gestures into a queue of small steps and plays them into the device's input. The gesture
 * methods only append steps; feed() runs the front one once per frame and removes it when it
 * returns true, which is what puts a press and its release in different frames. Steps run later
 * than the call that queued them, so they capture their values by copy.
 */
#include "party/BotInput.h"

#include <algorithm>

#include "platform/engine/Camera.h"
#include "platform/engine/Device.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/input/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"

namespace qb::party {

using platform::GameObject;
using platform::Input;
using platform::Vec2;

GameObject* BotInput::visible(const std::string& name) const {
  platform::Scene* scene = device_->scene();
  GameObject* o = scene ? scene->find_active(name) : nullptr;
  return o && !o->destroyed() && o->active_in_hierarchy() ? o : nullptr;
}

// The centre of an element that a press there would reach (not covered by another panel).
bool BotInput::centre_of(const std::string& name, Vec2& centre, bool field) const {
  GameObject* o = visible(name);
  if (!o) return false;
  platform::Selectable* s = nullptr;
  if (field) {
    s = o->get_component<platform::InputField>();
  } else {
    s = o->get_component<platform::Button>();
  }
  const auto* rt = o->get_component<platform::RectTransform>();
  const auto* ui = device_->subsystem<platform::UiSystem>();
  if (!s || !rt || !ui || !s->is_interactable()) return false;
  centre = rt->screen_rect().center();
  // Another element on top at that point means a press would land there, so the target counts as
  // out of reach.
  return ui->selectable_at(centre) == s;
}

bool BotInput::press(const std::string& button) {
  Vec2 at{0.0f};
  // The target is checked now, but the press plays in later frames: true means queued, not
  // clicked.
  if (!centre_of(button, at, false)) return false;
  then([at](Input& in, double) {
    in.pointer_down(at);
    return true;
  });
  then([at](Input& in, double) {
    in.pointer_up(at);
    return true;
  });
  return true;
}

bool BotInput::type(const std::string& field, const std::string& text) {
  Vec2 at{0.0f};
  if (!centre_of(field, at, true)) return false;
  tap(at);
  then([this, field, text](Input& in, double) {
    // Looked up again because the field may have vanished or lost focus since the tap; then
    // nothing is typed and the queue moves on.
    GameObject* o = visible(field);
    auto* f = o ? o->get_component<platform::InputField>() : nullptr;
    if (f && f->focused()) {
      f->set_text("");  // as select-all would: the typed text replaces what was there
      in.text(text);
    }
    return true;
  });
  return true;
}

void BotInput::tap(Vec2 screen) {
  then([screen](Input& in, double) {
    in.pointer_down(screen);
    return true;
  });
  then([screen](Input& in, double) {
    in.pointer_up(screen);
    return true;
  });
}

void BotInput::drag(Vec2 from, Vec2 to, float seconds) {
  then([from](Input& in, double) {
    in.pointer_down(from);
    return true;
  });
  then([this, from, to, seconds](Input& in, double now) {
    // Halfway through the time the pointer is halfway along the line; with 0 seconds it jumps to
    // the end at once.
    const double t = seconds > 0.0f ? std::min(1.0, (now - step_started_) / seconds) : 1.0;
    in.pointer_move(from + (to - from) * static_cast<float>(t));
    if (t < 1.0) return false;
    in.pointer_up(to);
    return true;
  });
}

void BotInput::key(const std::string& name, float seconds) {
  then([name](Input& in, double) {
    in.press_key(name);
    return true;
  });
  then([this, name, seconds](Input& in, double now) {
    // Timing starts on the frame after the press, and the small tolerance absorbs rounding in the
    // clock.
    if (now - step_started_ + 1e-6 < seconds) return false;
    in.release_key(name);
    return true;
  });
}

void BotInput::joystick(const std::string& name, Vec2 value, float seconds) {
  // A single step: the input receives the duration itself, so the queue does not wait for the hold
  // to end.
  then([name, value, seconds](Input& in, double) {
    in.set_joystick(name, value, seconds);
    return true;
  });
}

bool BotInput::screen_point(platform::Vec3 world, Vec2& screen) const {
  const platform::Camera* camera = platform::Camera::main(*device_);
  if (!camera) return false;
  const platform::Vec3 p = camera->world_to_screen_point(world);
  if (!camera->orthographic && p.z <= 0.0f) return false;
  screen = {p.x, p.y};
  return true;
}

void BotInput::cancel() {
  steps_.clear();
  step_started_ = -1.0;
}

void BotInput::feed() {
  Input* input = device_->subsystem<Input>();
  if (!input || steps_.empty()) return;
  const double now = device_->time().unscaled_time;
  // Each step gets its own start time, and -1 marks one that has not run yet.
  if (step_started_ < 0.0) step_started_ = now;
  if (steps_.front()(*input, now)) {
    steps_.pop_front();
    step_started_ = -1.0;
  }
}

}  // namespace qb::party
