#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"
#include "platform/tween/Ease.h"

namespace qb::platform {

class SpriteRenderer;

// One state of an Animator: how long it lasts, where it goes next, and what it shows on the
// animator's target while it runs.
struct AnimatorState {
  std::string name{};
  float duration = 0.0f;  // seconds; 0 = lasts until a transition leaves it
  std::string next{};     // entered when `duration` has passed; "" = stay, holding the last pose
  // Pictures shown in turn on the target's SpriteRenderer ("" entries are plain rectangles);
  // empty = leave the picture alone.
  std::vector<std::string> frames{};
  float frames_per_second = 10.0f;  // > 0
  bool loop_frames = true;          // false: the last frame holds
  // The target's local scale and sprite alpha at the end of `duration`, eased from their values
  // when the state was entered (at once for a state without a duration). Unset = left alone.
  std::optional<Vec3> scale_to{};
  std::optional<float> alpha_to{};  // 0..1
  Ease ease = Ease::Linear;
  std::function<void()> on_enter{};
  std::function<void(float seconds)> on_update{};  // each frame, seconds since the state was entered
  std::function<void()> on_exit{};
};

// What a transition needs of one parameter: a boolean with the given value, or a trigger that is
// set (`value` is ignored for triggers).
struct AnimatorCondition {
  std::string parameter{};
  bool value = true;
};

struct AnimatorTransition {
  std::string from{};  // a state name, or Animator::kAnyState
  std::string to{};
  std::vector<AnimatorCondition> conditions{};  // all must hold; at least one
};

// A small state machine that drives an object's look from boolean and trigger parameters.
//
// Each frame tick: the first transition (in the order added) that leaves the current state, or any
// state, and whose conditions all hold is taken; the triggers among its conditions are consumed.
// At most one transition is taken per frame. Then the state's time advances by the frame time and
// its pose (frames, scale, alpha, on_update) is applied; a timed state whose duration has passed
// moves on to `next`, carrying the leftover time. A trigger stays set until a transition uses it or
// reset_trigger clears it. An any-state transition into the current state is taken only when it
// consumes a trigger (it restarts the state). The first state added is entered at start.
// Parameters changed by a component that ticks after the animator take effect in the next frame.
class Animator : public Component {
 public:
  static constexpr std::string_view kAnyState = "*";

  // The object whose picture and scale the states drive; empty = own. It (and its
  // SpriteRenderer) is read when a state is entered.
  Ref<GameObject> target;

  void add_bool(std::string name, bool initial = false);
  void add_trigger(std::string name);
  void add_state(AnimatorState state);
  // The states and parameters it names must have been added before.
  void add_transition(AnimatorTransition transition);

  // Unknown parameter names log a warning and do nothing.
  void set_bool(std::string_view name, bool value);
  bool get_bool(std::string_view name) const;
  void set_trigger(std::string_view name);
  void reset_trigger(std::string_view name);
  bool is_trigger_set(std::string_view name) const;

  // The current state's name ("" before start or without states) and seconds spent in it.
  const std::string& current_state() const;
  float state_time() const { return state_time_; }
  // Enters a state at once, whatever the transitions say. Unknown names log a warning.
  void play(std::string_view state);

  void start() override;
  void update() override;

 private:
  enum class ParameterKind { Bool, Trigger };
  struct Parameter {
    std::string name;
    ParameterKind kind = ParameterKind::Bool;
    bool value = false;  // a bool's value, or whether a trigger is set
  };

  // A transition with its names resolved to indices.
  struct Condition {
    int parameter = 0;
    bool trigger = false;
    bool value = true;
  };
  struct Transition {
    int from = -1;  // -1 = any state
    int to = 0;
    std::vector<Condition> conditions;
    bool consumes_trigger = false;
  };

  int find_parameter(std::string_view name) const;
  Parameter* parameter(std::string_view name, ParameterKind kind, const char* action);
  int find_state(std::string_view name) const;
  bool holds(const Transition& t) const;
  bool take_transition();
  void enter(int state);
  void apply_pose();
  GameObject& driven() const;

  std::vector<Parameter> parameters_;
  std::vector<AnimatorState> states_;
  std::vector<Transition> transitions_;
  int current_ = -1;
  float state_time_ = 0.0f;
  long long shown_frame_ = -1;  // index into the state's frames last put on the sprite
  Ref<SpriteRenderer> sprite_;  // the driven object's, found when a state is entered
  Vec3 entry_scale_{1.0f};
  float entry_alpha_ = 1.0f;
};

}  // namespace qb::platform
