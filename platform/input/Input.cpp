/*
 * Turns queued events into per-frame input state. Feeding calls only append to queue_; on_input()
 * swaps it into events_, applies the events in order and then steps the smoothed axes, and
 * on_before_update() delivers a tap that a press found. Presses and releases are stored as the
 * number of the frame they happened in, so "this frame" queries compare it with frame_ and no
 * flags need clearing. On-screen controls bypass the queue: press_control(), update_joystick() and
 * add_drag() change state at once.
 */
#include "platform/input/Input.h"

#include <algorithm>
#include <cassert>
#include <cctype>
#include <cmath>

#include "platform/engine/Component.h"
#include "platform/engine/Device.h"
#include "platform/engine/GameObject.h"
#include "platform/input/Utf8.h"

namespace qb::platform {
namespace {

std::string lower(std::string_view name) {
  std::string out(name);
  // std::tolower is undefined for negative values other than EOF, which non-ASCII bytes can be
  // where char is signed, hence the cast.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

float move_towards(float value, float target, float max_step) {
  // Landing on the target within one step prevents overshoot: from 0.9 towards 1 with a step of
  // 0.2 the result is 1, not 1.1.
  if (std::fabs(target - value) <= max_step) return target;
  return value + (target > value ? max_step : -max_step);
}

constexpr std::string_view kMouseX = "Mouse X";
constexpr std::string_view kMouseY = "Mouse Y";

}  // namespace

Input::Input() {
  define_axis("Horizontal", {"left", "a"}, {"right", "d"});
  define_axis("Vertical", {"down", "s"}, {"up", "w"});
}

Input::~Input() = default;

// --- feeding ------------------------------------------------------------------------------------

void Input::pointer_down(Vec2 screen) { queue_.push_back({InputEventKind::PointerDown, screen, {}}); }
void Input::pointer_move(Vec2 screen) { queue_.push_back({InputEventKind::PointerMove, screen, {}}); }
void Input::pointer_up(Vec2 screen) { queue_.push_back({InputEventKind::PointerUp, screen, {}}); }
void Input::press_key(std::string_view name) {
  queue_.push_back({InputEventKind::KeyDown, {}, lower(name)});
}
void Input::release_key(std::string_view name) {
  queue_.push_back({InputEventKind::KeyUp, {}, lower(name)});
}
void Input::text(std::string_view utf8) {
  std::string clean = utf8::sanitize(utf8);
  if (!clean.empty()) queue_.push_back({InputEventKind::Text, {}, std::move(clean)});
}

// --- frame --------------------------------------------------------------------------------------

void Input::on_input(Device& device) {
  // Set before the events are applied, because apply() stamps presses and releases with it.
  frame_ = device.time().frame_count;
  now_ = device.time().unscaled_time;
  const float dt = device.time().unscaled_delta_time;
  events_.clear();
  // events_ was just cleared, so the swap leaves queue_ empty, and anything fed from here on waits
  // for the next frame.
  std::swap(events_, queue_);
  tapped_.reset();
  tap_pending_ = false;
  pointer_travel_ = Vec2{0.0f};
  // The small tolerance lets a scripted value end on the intended frame despite rounding in the
  // time. An infinite end never passes this test, so such a value stays until it is cleared or
  // replaced.
  std::erase_if(scripted_sticks_, [&](const auto& kv) { return now_ + 1e-9 >= kv.second.until; });

  for (const InputEvent& e : events_) apply(e);

  for (auto& [name, axis] : axes_) {
    // Zero also when both directions are held, in which case the axis falls back to 0 as if
    // nothing were pressed.
    const float raw = raw_key_axis(axis);
    if (raw != 0.0f) {
      // A reversal starts again from 0: at 0.8 to the right, switching to left gives -0.05 after a
      // frame of 1/60 s, not 0.75.
      if (axis.value != 0.0f && (axis.value > 0.0f) != (raw > 0.0f)) axis.value = 0.0f;
      axis.value = move_towards(axis.value, raw, kAxisSensitivity * dt);
    } else {
      axis.value = move_towards(axis.value, 0.0f, kAxisGravity * dt);
    }
  }
}

void Input::apply(const InputEvent& e) {
  switch (e.kind) {
    case InputEventKind::PointerDown:
      // Such a down is not reported as a new press and looks for no tap.
      if (pointer_held_) {  // a missed up: treat the new down as a drag to this point
        pointer_travel_ += e.position - pointer_position_;
        pointer_position_ = e.position;
        return;
      }
      pointer_position_ = e.position;
      pointer_held_ = true;
      pointer_down_frame_ = frame_;
      pointer_went_down(e.position);
      return;
    case InputEventKind::PointerMove:
      // Moves without a press update the position but add no travel, so hovering does not drive
      // the mouse axes.
      if (pointer_held_) pointer_travel_ += e.position - pointer_position_;
      pointer_position_ = e.position;
      return;
    case InputEventKind::PointerUp:
      // An up without a press is ignored, so it is not reported as a release.
      if (!pointer_held_) return;
      pointer_travel_ += e.position - pointer_position_;
      pointer_position_ = e.position;
      pointer_held_ = false;
      pointer_up_frame_ = frame_;
      return;
    case InputEventKind::KeyDown:
      // Repeated downs of a key already held on the keyboard change nothing. If an on-screen
      // button holds the key, the keyboard joins that hold without a new down_frame, since the key
      // was never up.
      if (KeyState& k = keys_[e.value]; !k.keyboard) {
        const bool was = k.held();
        k.keyboard = true;
        if (!was) k.down_frame = frame_;
      }
      return;
    case InputEventKind::KeyUp:
      if (auto it = keys_.find(e.value); it != keys_.end() && it->second.keyboard) {
        it->second.keyboard = false;
        // The release counts only when the last holder lets go; a bound on-screen button may still
        // hold the key.
        if (!it->second.held()) it->second.up_frame = frame_;
      }
      return;
    case InputEventKind::Text:
      // Text changes no state here; readers take it from events().
      return;
  }
}

void Input::pointer_went_down(Vec2 p) {
  // Decided once per press, so the answer stays the same while the pointer is dragged and after it
  // is released.
  pointer_over_ui_ = false;
  const auto hit_tests = ui_hit_tests_;  // a test may register or release others
  for (const auto& [id, test] : hit_tests) {
    if (test(p)) {
      pointer_over_ui_ = true;
      return;
    }
  }
  // Copied like the hit tests, so a resolver may add or remove resolvers while the loop runs.
  const auto resolvers = tap_resolvers_;
  for (const auto& [id, resolve] : resolvers) {
    if (GameObject* hit = resolve(p); hit && !hit->destroyed()) {
      // A later press in the same frame that hits an object replaces this one, so at most one
      // object is tapped per frame.
      tapped_ = hit->ref();
      tap_pending_ = true;
      return;
    }
  }
}

void Input::on_before_update(Device&) {
  if (!tap_pending_) return;
  // Only the pending flag is cleared; tapped_ stays set so that tapped_object() can still answer
  // during the frame.
  tap_pending_ = false;
  GameObject* obj = tapped_.get();
  if (!obj) return;
  const auto components = obj->components();  // on_tap may add or destroy components
  for (const auto& c : components) {
    // Tested just before each call, because an earlier on_tap may have destroyed or disabled this
    // component.
    if (!c->destroyed() && c->is_active_and_enabled()) c->on_tap();
  }
}

// A tap found earlier in the frame is dropped here, so it is not delivered once the scene is
// unloading.
void Input::on_scene_unloading(Device&, Scene&) {
  tapped_.reset();
  tap_pending_ = false;
}

// --- pointer and keys ---------------------------------------------------------------------------

bool Input::pointer_down() const { return frame_ >= 0 && pointer_down_frame_ == frame_; }
// Before the first frame both numbers are -1, so without the frame_ test this would report a
// release that never happened.
bool Input::pointer_up() const { return frame_ >= 0 && pointer_up_frame_ == frame_; }
bool Input::pointer_held() const { return pointer_held_; }

bool Input::key_down(std::string_view name) const {
  auto it = keys_.find(lower(name));
  return it != keys_.end() && frame_ >= 0 && it->second.down_frame == frame_;
}
// Tells the state after the last applied event: a key pressed and released between two frames is
// not held here, though key_down() and key_up() both report it.
bool Input::key(std::string_view name) const {
  auto it = keys_.find(lower(name));
  return it != keys_.end() && it->second.held();
}
bool Input::key_up(std::string_view name) const {
  auto it = keys_.find(lower(name));
  return it != keys_.end() && frame_ >= 0 && it->second.up_frame == frame_;
}

bool Input::any_key_down() const {
  if (pointer_down()) return true;
  return frame_ >= 0 && std::any_of(keys_.begin(), keys_.end(),
                                    [&](const auto& kv) { return kv.second.down_frame == frame_; });
}

// --- axes ---------------------------------------------------------------------------------------

void Input::define_axis(std::string name, std::vector<std::string> negative_keys,
                        std::vector<std::string> positive_keys) {
  // Lowered because keys_ is keyed by lower-case names and raw_key_axis() looks these up
  // unchanged.
  for (auto& k : negative_keys) k = lower(k);
  for (auto& k : positive_keys) k = lower(k);
  // Redefining an existing axis also resets its smoothed value to 0.
  axes_[std::move(name)] = AxisDef{std::move(negative_keys), std::move(positive_keys), 0.0f};
}

float Input::raw_key_axis(const AxisDef& axis) const {
  const auto any_held = [&](const std::vector<std::string>& names) {
    return std::any_of(names.begin(), names.end(), [&](const std::string& n) {
      auto it = keys_.find(n);
      return it != keys_.end() && it->second.held();
    });
  };
  // Keys on one side count once and opposite sides cancel: "left" with "a" gives -1, "left" with
  // "d" gives 0.
  return (any_held(axis.positive) ? 1.0f : 0.0f) - (any_held(axis.negative) ? 1.0f : 0.0f);
}

float Input::axis(std::string_view name) const {
  // The mouse axes have no entry in axes_ and are not smoothed, so both queries give the same
  // value.
  if (name == kMouseX || name == kMouseY) return axis_raw(name);
  auto it = axes_.find(name);
  assert(it != axes_.end() && "unknown input axis: define it with define_axis first");
  return it == axes_.end() ? 0.0f : it->second.value;
}

float Input::axis_raw(std::string_view name) const {
  if (name == kMouseX) return pointer_travel_.x / kPointerAxisUnits;
  // Travel is stored y down, so the sign is flipped: 40 units upwards are -40 and read as 2.
  if (name == kMouseY) return -pointer_travel_.y / kPointerAxisUnits;
  auto it = axes_.find(name);
  assert(it != axes_.end() && "unknown input axis: define it with define_axis first");
  return it == axes_.end() ? 0.0f : raw_key_axis(it->second);
}

// --- on-screen controls -------------------------------------------------------------------------

Vec2 Input::joystick(std::string_view name) const {
  // Scripted values are looked up first and need no registered joystick of that name.
  if (auto s = scripted_sticks_.find(name); s != scripted_sticks_.end()) return s->second.value;
  if (auto s = sticks_.find(name); s != sticks_.end()) return s->second.value;
  return Vec2{0.0f};
}

void Input::set_joystick(std::string_view name, Vec2 value, float seconds) {
  value = glm::clamp(value, Vec2{-1.0f}, Vec2{1.0f});
  // Time runs from the last on_input. A negative duration counts as 0, and such a value lasts
  // until the next on_input removes it.
  const double until = std::isinf(seconds) ? std::numeric_limits<double>::infinity()
                                           : now_ + static_cast<double>(std::max(seconds, 0.0f));
  scripted_sticks_[std::string(name)] = ScriptedStick{value, until};
}

void Input::clear_joystick(std::string_view name) {
  if (auto s = scripted_sticks_.find(name); s != scripted_sticks_.end()) scripted_sticks_.erase(s);
}

Registration Input::register_joystick(std::string name, JoystickBinding binding) {
  // Registrations of one name share a single stick: the latest binding applies, and the stick and
  // its value go when the last registration is released.
  Stick& s = sticks_[name];
  ++s.registrations;
  s.binding = std::move(binding);
  return Registration(alive_, [this, name] {
    auto it = sticks_.find(name);
    if (it != sticks_.end() && --it->second.registrations <= 0) sticks_.erase(it);
  });
}

void Input::update_joystick(std::string_view name, Vec2 value) {
  if (auto s = sticks_.find(name); s != sticks_.end()) {
    s->second.value = glm::clamp(value, Vec2{-1.0f}, Vec2{1.0f});
  }
}

Registration Input::register_control(std::string name, ControlBinding binding) {
  binding.key = lower(binding.key);
  Control& c = controls_[name];
  ++c.registrations;
  c.binding = std::move(binding);
  return Registration(alive_, [this, name] {
    auto it = controls_.find(name);
    if (it == controls_.end() || --it->second.registrations > 0) return;
    // The release must come before the erase: it gives back the hold on the bound key, which would
    // otherwise stay held after the button is gone.
    release_control(name);
    controls_.erase(name);
  });
}

void Input::press_control(std::string_view name) {
  auto it = controls_.find(name);
  // Ignoring a repeated press keeps control_holds at one per held button, matching the single
  // decrement in release_control().
  if (it == controls_.end() || it->second.held) return;
  Control& c = it->second;
  c.held = true;
  c.down_frame = frame_;
  if (!c.binding.key.empty()) {
    KeyState& k = keys_[c.binding.key];
    // The key goes down only if neither the keyboard nor another button holds it; this must be
    // tested before the count is raised.
    if (!k.held()) k.down_frame = frame_;
    ++k.control_holds;
  }
}

void Input::release_control(std::string_view name) {
  auto it = controls_.find(name);
  if (it == controls_.end() || !it->second.held) return;
  Control& c = it->second;
  c.held = false;
  c.up_frame = frame_;
  if (!c.binding.key.empty()) {
    KeyState& k = keys_[c.binding.key];
    k.control_holds = std::max(0, k.control_holds - 1);
    // Tested after the count is lowered, so the key is reported up only when no holder is left.
    if (!k.held()) k.up_frame = frame_;
  }
}

bool Input::control(std::string_view name) const {
  auto it = controls_.find(name);
  return it != controls_.end() && it->second.held;
}
bool Input::control_down(std::string_view name) const {
  auto it = controls_.find(name);
  return it != controls_.end() && frame_ >= 0 && it->second.down_frame == frame_;
}
bool Input::control_up(std::string_view name) const {
  auto it = controls_.find(name);
  return it != controls_.end() && frame_ >= 0 && it->second.up_frame == frame_;
}

float Input::control_axis(std::string_view name) const {
  float sum = 0.0f;
  for (const auto& [control_name, c] : controls_) {
    if (c.held && c.binding.axis == name) sum += c.binding.axis_value;
  }
  for (const auto& [stick_name, s] : sticks_) {
    // Read through joystick() so that a scripted value counts here too, though only for a
    // registered stick.
    const Vec2 v = joystick(stick_name);
    if (s.binding.horizontal_axis == name) sum += v.x;
    if (s.binding.vertical_axis == name) sum += v.y;
  }
  // Clamping comes after the whole sum, so the order of contributions does not matter: 1 + 1 - 1
  // gives 1, where clamping at each step would give 0.
  return std::clamp(sum, -1.0f, 1.0f);
}

// --- drag areas ---------------------------------------------------------------------------------

float Input::drag_axis(std::string_view area, std::string_view axis) const {
  assert((axis == kMouseX || axis == kMouseY) && "a drag axis is \"Mouse X\" or \"Mouse Y\"");
  auto it = drag_areas_.find(area);
  // Travel is not cleared each frame; a stamp from an earlier frame marks it as stale and it reads
  // as 0.
  if (it == drag_areas_.end() || it->second.frame != frame_ || frame_ < 0) return 0.0f;
  const Vec2 t = it->second.travel;
  return axis == kMouseX ? t.x / kPointerAxisUnits : axis == kMouseY ? -t.y / kPointerAxisUnits : 0.0f;
}

Registration Input::register_drag_area(std::string name) {
  ++drag_areas_[name].registrations;
  return Registration(alive_, [this, name] {
    auto it = drag_areas_.find(name);
    if (it != drag_areas_.end() && --it->second.registrations <= 0) drag_areas_.erase(it);
  });
}

void Input::add_drag(std::string_view area, Vec2 travel) {
  auto it = drag_areas_.find(area);
  if (it == drag_areas_.end()) return;
  DragArea& a = it->second;
  // The first drag of a frame restarts the sum, and later ones in that frame add to it.
  if (a.frame != frame_) {
    a.frame = frame_;
    a.travel = Vec2{0.0f};
  }
  a.travel += travel;
}

// --- taps ---------------------------------------------------------------------------------------

Registration Input::add_tap_resolver(TapResolver resolver) {
  // Ids only grow and the map iterates in key order, so resolvers are asked in the order they were
  // added even after some are removed.
  const int id = next_id_++;
  tap_resolvers_[id] = std::move(resolver);
  return Registration(alive_, [this, id] { tap_resolvers_.erase(id); });
}

Registration Input::add_ui_hit_test(std::function<bool(Vec2)> test) {
  const int id = next_id_++;
  ui_hit_tests_[id] = std::move(test);
  return Registration(alive_, [this, id] { ui_hit_tests_.erase(id); });
}

}  // namespace qb::platform
