#pragma once
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Subsystem.h"
#include "platform/input/InputEvent.h"
#include "platform/input/Registration.h"

namespace qb::platform {

class GameObject;

// What an on-screen joystick feeds besides its own value: the axes its x and y drive in
// control_axis() (empty: none). Its y is up-positive, like a keyboard "Vertical".
struct JoystickBinding {
  std::string horizontal_axis;
  std::string vertical_axis;
};

// What an on-screen button feeds besides its own down/held/up state.
struct ControlBinding {
  std::string key;         // a key name held while the button is held ("" = none), e.g. "space"
  std::string axis;        // a control axis it drives while held ("" = none)
  float axis_value = 1.0f;  // its contribution to that axis, in [-1, 1]
};

// The input of one device: pointer, keys, typed text, smoothed axes, on-screen controls and the
// object tapped in the world.
//
// The front end (or a test) feeds events at any time; they are queued and applied together at the
// next frame's on_input, in order, so a down and an up fed between two frames both register in
// that frame. Key names are lower case ("left", "a", "space", "return", "backspace", "escape");
// names are lowered on the way in. On-screen controls (the Joystick and TouchButton UI components)
// push their state here as they are used and register under their names.
//
// Tap resolution: when the pointer goes down and no UI hit test claims the point, the tap
// resolvers are asked in registration order for the object under it; the first answer wins and
// its active, enabled components get on_tap() during on_before_update of the same frame.
class Input : public Subsystem {
 public:
  static constexpr float kPointerAxisUnits = 20.0f;  // reference units of pointer travel per unit
                                                     // of "Mouse X" / "Mouse Y" (720 units -> 36)
  static constexpr float kAxisSensitivity = 3.0f;    // units per second an axis moves to its key value
  static constexpr float kAxisGravity = 3.0f;        // units per second it falls back to 0
  static constexpr float kForever = std::numeric_limits<float>::infinity();

  Input();
  ~Input() override;

  // --- feeding (front end, tests) -------------------------------------------------------------
  void pointer_down(Vec2 screen);
  void pointer_move(Vec2 screen);
  void pointer_up(Vec2 screen);
  void press_key(std::string_view name);
  void release_key(std::string_view name);
  // Typed text; invalid UTF-8 and control characters are dropped.
  void text(std::string_view utf8);

  // --- pointer --------------------------------------------------------------------------------
  bool pointer_down() const;  // went down this frame
  bool pointer_up() const;    // went up this frame
  bool pointer_held() const;  // down now
  Vec2 pointer_position() const { return pointer_position_; }
  // The current (or this frame's) press began over UI; world taps are not delivered for it.
  bool pointer_over_ui() const { return pointer_over_ui_; }

  // --- keys -----------------------------------------------------------------------------------
  bool key_down(std::string_view name) const;  // pressed this frame
  bool key(std::string_view name) const;       // held
  bool key_up(std::string_view name) const;    // released this frame
  // A key (keyboard, or an on-screen button bound to a key) or the pointer went down this frame,
  // wherever the pointer landed, over UI too.
  bool any_key_down() const;

  // --- axes -----------------------------------------------------------------------------------
  // "Horizontal" (left/right arrows, a/d), "Vertical" (up/down arrows, w/s; up positive), and
  // "Mouse X" / "Mouse Y" (pointer travel this frame while held / kPointerAxisUnits; Mouse Y is
  // up-positive). axis() moves towards the key value at kAxisSensitivity and back at kAxisGravity
  // per unscaled second, snapping to 0 when the direction reverses; axis_raw() is -1, 0 or 1.
  float axis(std::string_view name) const;
  float axis_raw(std::string_view name) const;
  // Adds or replaces a key axis.
  void define_axis(std::string name, std::vector<std::string> negative_keys,
                   std::vector<std::string> positive_keys);

  // --- on-screen controls ---------------------------------------------------------------------
  // The value of the joystick registered under `name`, each axis in [-1, 1], y up; a scripted
  // value set by set_joystick() wins while it lasts; (0, 0) when there is neither.
  Vec2 joystick(std::string_view name) const;
  // Scripted play: holds the joystick at `value` for `seconds` of unscaled time.
  void set_joystick(std::string_view name, Vec2 value, float seconds = kForever);
  void clear_joystick(std::string_view name);
  bool control(std::string_view name) const;       // an on-screen button held
  bool control_down(std::string_view name) const;  // pressed this frame
  bool control_up(std::string_view name) const;    // released this frame
  // Sum, clamped to [-1, 1], of what held on-screen buttons and joysticks bound to `name` feed.
  float control_axis(std::string_view name) const;

  // Called by the on-screen control components.
  Registration register_joystick(std::string name, JoystickBinding binding = {});
  void update_joystick(std::string_view name, Vec2 value);
  Registration register_control(std::string name, ControlBinding binding = {});
  void press_control(std::string_view name);
  void release_control(std::string_view name);

  // --- drag areas ---------------------------------------------------------------------------
  // The travel this frame of a press that began on the drag area registered under `area`, read
  // like "Mouse X" / "Mouse Y" (reference units / kPointerAxisUnits, Mouse Y up-positive); `axis`
  // is one of those two names. 0 while no such area is registered (hidden or disabled), and for
  // drags that began anywhere else.
  float drag_axis(std::string_view area, std::string_view axis) const;
  // Called by the DragArea UI component.
  Registration register_drag_area(std::string name);
  void add_drag(std::string_view area, Vec2 travel);  // reference units, y down

  // --- taps -----------------------------------------------------------------------------------
  using TapResolver = std::function<GameObject*(Vec2 screen)>;
  Registration add_tap_resolver(TapResolver resolver);
  // A test that says whether a screen point is over UI (the UI system registers one).
  Registration add_ui_hit_test(std::function<bool(Vec2 screen)> test);
  // The object a world tap hit this frame, or nullptr.
  GameObject* tapped_object() const { return tapped_.get(); }

  // This frame's events in feed order (the UI system walks them).
  const std::vector<InputEvent>& events() const { return events_; }
  // Frame count of the last on_input; -1 before the first frame.
  long long frame() const { return frame_; }

  void on_input(Device& device) override;
  void on_before_update(Device& device) override;
  void on_scene_unloading(Device& device, Scene& scene) override;

 private:
  struct KeyState {
    bool keyboard = false;   // held on the keyboard
    int control_holds = 0;   // on-screen buttons bound to this key that are held
    long long down_frame = -1;
    long long up_frame = -1;
    bool held() const { return keyboard || control_holds > 0; }
  };
  struct AxisDef {
    std::vector<std::string> negative;
    std::vector<std::string> positive;
    float value = 0.0f;
  };
  struct Stick {
    int registrations = 0;
    JoystickBinding binding;
    Vec2 value{0.0f};
  };
  struct ScriptedStick {
    Vec2 value{0.0f};
    double until = 0.0;  // unscaled device time
  };
  struct DragArea {
    int registrations = 0;
    Vec2 travel{0.0f};  // reference units, y down, during `frame`
    long long frame = -1;
  };
  struct Control {
    int registrations = 0;
    ControlBinding binding;
    bool held = false;
    long long down_frame = -1;
    long long up_frame = -1;
  };

  void apply(const InputEvent& e);
  void set_key_held(const std::string& name, bool keyboard, int control_delta);
  float raw_key_axis(const AxisDef& axis) const;
  void pointer_went_down(Vec2 p);

  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
  std::vector<InputEvent> queue_;
  std::vector<InputEvent> events_;
  long long frame_ = -1;
  double now_ = 0.0;

  Vec2 pointer_position_{0.0f};
  bool pointer_held_ = false;
  long long pointer_down_frame_ = -1;
  long long pointer_up_frame_ = -1;
  bool pointer_over_ui_ = false;
  Vec2 pointer_travel_{0.0f};  // this frame, reference units, y down

  std::map<std::string, KeyState, std::less<>> keys_;
  std::map<std::string, AxisDef, std::less<>> axes_;
  std::map<std::string, Stick, std::less<>> sticks_;
  std::map<std::string, ScriptedStick, std::less<>> scripted_sticks_;
  std::map<std::string, Control, std::less<>> controls_;
  std::map<std::string, DragArea, std::less<>> drag_areas_;

  int next_id_ = 0;
  std::map<int, TapResolver> tap_resolvers_;  // by registration order
  std::map<int, std::function<bool(Vec2)>> ui_hit_tests_;
  Ref<GameObject> tapped_;
  bool tap_pending_ = false;
};

}  // namespace qb::platform
