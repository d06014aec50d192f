/*
 * Runs a state machine over named states and poses a target object from the current one. Setup
 * resolves names to indices, so parameters and states must be added before the transitions that
 * use them. Each update tries one transition, advances the state's time, and applies the pose;
 * enter is the single way into a state, whether from start, play, a transition or a timed `next`.
 * Poses are computed from values captured on entry, not from the previous frame, so rounding does
 * not build up.
 */
#include "platform/anim/Animator.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "platform/engine/Device.h"
#include "platform/engine/Log.h"
#include "platform/render/model/SpriteRenderer.h"

namespace qb::platform {

void Animator::add_bool(std::string name, bool initial) {
  assert(find_parameter(name) < 0 && "animator parameter added twice");
  parameters_.push_back({std::move(name), ParameterKind::Bool, initial});
}

void Animator::add_trigger(std::string name) {
  assert(find_parameter(name) < 0 && "animator parameter added twice");
  parameters_.push_back({std::move(name), ParameterKind::Trigger, false});
}

void Animator::add_state(AnimatorState state) {
  assert(find_state(state.name) < 0 && "animator state added twice");
  assert(state.duration >= 0.0f && state.frames_per_second > 0.0f && "animator state times are positive");
  states_.push_back(std::move(state));
}

void Animator::add_transition(AnimatorTransition t) {
  assert(!t.conditions.empty() && "a transition needs a condition; timed states use `next`");
  Transition out;
  // -1 stands for any state here but is also what find_state returns for an unknown name, so the
  // checks below compare the name as well.
  out.from = t.from == kAnyState ? -1 : find_state(t.from);
  out.to = find_state(t.to);
  assert((t.from == kAnyState || out.from >= 0) && out.to >= 0 && "transition between unknown states");
  // Where asserts are compiled out, a transition with an unknown state is dropped rather than
  // stored with a bad index.
  if (out.to < 0 || (out.from < 0 && t.from != kAnyState)) return;
  for (const AnimatorCondition& c : t.conditions) {
    const int p = find_parameter(c.parameter);
    assert(p >= 0 && "transition on an unknown parameter");
    // Drops the whole transition. Skipping just this condition would let it fire more easily than
    // asked.
    if (p < 0) return;
    const bool trigger = parameters_[static_cast<size_t>(p)].kind == ParameterKind::Trigger;
    out.conditions.push_back({p, trigger, c.value});
    out.consumes_trigger = out.consumes_trigger || trigger;
  }
  transitions_.push_back(std::move(out));
}

// --- parameters ---------------------------------------------------------------------------------

int Animator::find_parameter(std::string_view name) const {
  for (size_t i = 0; i < parameters_.size(); ++i) {
    if (parameters_[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

// The pointer goes into parameters_, so it must not be kept across a later add_bool or
// add_trigger, which may move the elements.
Animator::Parameter* Animator::parameter(std::string_view name, ParameterKind kind, const char* action) {
  const int i = find_parameter(name);
  if (i < 0 || parameters_[static_cast<size_t>(i)].kind != kind) {
    log().warn("animator on '{}': {} '{}' is not a parameter of that kind", game_object().name(), action,
               name);
    return nullptr;
  }
  return &parameters_[static_cast<size_t>(i)];
}

void Animator::set_bool(std::string_view name, bool value) {
  if (Parameter* p = parameter(name, ParameterKind::Bool, "set_bool")) p->value = value;
}

bool Animator::get_bool(std::string_view name) const {
  const int i = find_parameter(name);
  return i >= 0 && parameters_[static_cast<size_t>(i)].kind == ParameterKind::Bool &&
         parameters_[static_cast<size_t>(i)].value;
}

void Animator::set_trigger(std::string_view name) {
  if (Parameter* p = parameter(name, ParameterKind::Trigger, "set_trigger")) p->value = true;
}

void Animator::reset_trigger(std::string_view name) {
  if (Parameter* p = parameter(name, ParameterKind::Trigger, "reset_trigger")) p->value = false;
}

bool Animator::is_trigger_set(std::string_view name) const {
  const int i = find_parameter(name);
  return i >= 0 && parameters_[static_cast<size_t>(i)].kind == ParameterKind::Trigger &&
         parameters_[static_cast<size_t>(i)].value;
}

// --- states -------------------------------------------------------------------------------------

int Animator::find_state(std::string_view name) const {
  for (size_t i = 0; i < states_.size(); ++i) {
    if (states_[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

const std::string& Animator::current_state() const {
  // Static because the function returns a reference, which must stay valid when there is no
  // current state.
  static const std::string kNone;
  return current_ < 0 ? kNone : states_[static_cast<size_t>(current_)].name;
}

void Animator::play(std::string_view state) {
  const int i = find_state(state);
  if (i < 0) {
    log().warn("animator on '{}': no state '{}' to play", game_object().name(), state);
    return;
  }
  // Playing the current state restarts it, with its on_exit and on_enter.
  enter(i);
}

GameObject& Animator::driven() const {
  GameObject* t = target.get();
  return t ? *t : game_object();
}

// The order matters: on_exit runs while the old state is still current, the start values are
// captured before the new pose changes them, and on_enter runs once the first pose is on the
// target.
void Animator::enter(int state) {
  if (current_ >= 0) {
    if (const auto& on_exit = states_[static_cast<size_t>(current_)].on_exit) on_exit();
  }
  current_ = state;
  state_time_ = 0.0f;
  GameObject& g = driven();
  entry_scale_ = g.transform().local_scale();
  auto* sprite = g.get_component<SpriteRenderer>();
  sprite_ = sprite ? sprite->ref<SpriteRenderer>() : Ref<SpriteRenderer>{};
  entry_alpha_ = sprite ? sprite->color.a : 1.0f;
  // No valid index is -1, so the new state's picture is set even if its index equals the last one
  // shown.
  shown_frame_ = -1;
  apply_pose();
  if (const auto& on_enter = states_[static_cast<size_t>(current_)].on_enter) on_enter();
}

bool Animator::holds(const Transition& t) const {
  if (t.from >= 0 && t.from != current_) return false;
  // Without this, an any-state transition on a boolean that stays true would restart its own state
  // every frame.
  if (t.from < 0 && t.to == current_ && !t.consumes_trigger) return false;
  return std::all_of(t.conditions.begin(), t.conditions.end(), [&](const Condition& c) {
    const bool v = parameters_[static_cast<size_t>(c.parameter)].value;
    return c.trigger ? v : v == c.value;
  });
}

bool Animator::take_transition() {
  for (const Transition& t : transitions_) {
    if (!holds(t)) continue;
    for (const Condition& c : t.conditions) {
      // Cleared before enter, so a trigger set again by on_exit or on_enter stays set for a later
      // frame.
      if (c.trigger) parameters_[static_cast<size_t>(c.parameter)].value = false;
    }
    enter(t.to);
    return true;
  }
  return false;
}

void Animator::apply_pose() {
  const AnimatorState& s = states_[static_cast<size_t>(current_)];
  const bool timed = s.duration > 0.0f;
  if (!s.frames.empty() || s.alpha_to) {
    if (SpriteRenderer* sprite = sprite_.get()) {
      if (!s.frames.empty()) {
        const auto count = static_cast<long long>(s.frames.size());
        // At 10 frames per second, 0.12 s gives floor(1.2) = 1, the second picture.
        auto frame = static_cast<long long>(std::floor(state_time_ * s.frames_per_second));
        // With three pictures, a raw index of 7 loops to 1 or holds at 2.
        frame = s.loop_frames ? frame % count : std::min(frame, count - 1);
        // The picture is written only when the index changes, so one set from outside stays until
        // the next step.
        if (frame != shown_frame_) {
          sprite->sprite = s.frames[static_cast<size_t>(frame)];
          shown_frame_ = frame;
        }
      }
      if (s.alpha_to) {
        // An untimed state goes straight to its end value, which also avoids dividing by a zero
        // duration.
        const float k = timed ? ease(s.ease, std::min(state_time_ / s.duration, 1.0f)) : 1.0f;
        sprite->color.a = entry_alpha_ + (*s.alpha_to - entry_alpha_) * k;
      }
    }
  }
  if (s.scale_to) {
    const float k = timed ? ease(s.ease, std::min(state_time_ / s.duration, 1.0f)) : 1.0f;
    driven().transform().set_local_scale(entry_scale_ + (*s.scale_to - entry_scale_) * k);
  }
  if (s.on_update) s.on_update(state_time_);
}

void Animator::start() {
  // A state entered by play before start is kept.
  if (current_ < 0 && !states_.empty()) enter(0);
}

void Animator::update() {
  if (current_ < 0) return;
  // Comes before the time step, so a state entered here already gets this frame's time.
  take_transition();
  state_time_ += device().time().delta_time;
  const AnimatorState& s = states_[static_cast<size_t>(current_)];
  // An unknown `next` gives -1 as well, so the state stays and holds its last pose.
  const int next =
      s.duration > 0.0f && state_time_ >= s.duration && !s.next.empty() ? find_state(s.next) : -1;
  if (next < 0) {
    apply_pose();
    return;
  }
  // Taken before enter resets the time: 0.29 s in a 0.25 s state carries 0.04 s over. Only one
  // such step happens per update, so a leftover longer than the next state is dealt with in the
  // next frame.
  const float leftover = state_time_ - s.duration;
  state_time_ = s.duration;
  apply_pose();  // the state ends on its final pose
  // Captures its start values after the final pose, so the next state eases from exactly where
  // this one ended.
  enter(next);
  state_time_ = leftover;
  // enter has already posed the state at time 0. This second pose adds the leftover, so its
  // on_update runs twice in this frame.
  apply_pose();
}

}  // namespace qb::platform
