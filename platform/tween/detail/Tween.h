#pragma once
#ifndef QB_INTERNALS_TWEEN
#error "platform/tween/detail/Tween.h is private to platform/tween: start and steer tweens through Tweens and TweenHandle"
#endif
// Internal to the tween runner: the record of one tween, shared by Tweens and its handles.

#include <functional>
#include <memory>

#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Subsystem.h"
#include "platform/tween/Ease.h"

namespace qb::platform {

class GameObject;

namespace detail {
struct Tween {
  Ref<GameObject> target;
  float duration = 0.0f;  // seconds of one loop
  float delay = 0.0f;     // seconds left before it starts
  float elapsed = 0.0f;   // seconds since it started
  Ease curve = Ease::Linear;
  bool use_unscaled = false;
  int loops = 1;          // -1 = forever
  bool yoyo = false;
  // Called when the tween starts: reads the start values and returns the setter of an eased
  // progress (0 = start, 1 = target; exactly 1 on the final frame).
  std::function<std::function<void(float)>()> begin;
  std::function<void(float)> set;
  std::function<void()> completed;
  std::shared_ptr<Tween> next;  // held until this completes
  bool held = false;            // waiting for the tween before it in a chain
  long long ready_pass = 0;     // a released follower starts in the pass after this one
  bool started = false;
  ScopeId scope = 0;            // the device's scope it was made in (0: none)
  bool finished = false;        // complete or cancelled: dropped at the end of the pass
  bool cancelled = false;
  void cancel_chain();
};
}  // namespace detail

}  // namespace qb::platform
