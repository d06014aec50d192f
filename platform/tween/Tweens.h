#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Subsystem.h"
#include "platform/tween/Ease.h"
#include "platform/tween/TweenHandle.h"

namespace qb::platform {

class GameObject;

// Tweens of object positions, scales and rotations, and of any value, for one device.
//
// Frame placement: tweens advance in on_after_routines, after updates and routines, with the
// frame's scaled delta time (or unscaled, if asked). A tween started during a frame gets its first
// step in that frame's pass; one started by a completion callback, or released by the tween before
// it in a chain, waits for the next frame. The final step lands exactly on the target. Completion
// callbacks run after the value is set, in the order the tweens complete (within one frame, in the
// order they started). A tween whose object is destroyed ends silently, and so does the rest of its
// chain. Loading a scene drops every tween; closing a scope cancels the tweens made while it was
// open (where they are, without callbacks), except those of objects that outlive scopes.
class Tweens : public Subsystem {
 public:
  // World position.
  TweenHandle move(GameObject& object, Vec3 target, float seconds, Ease curve = Ease::Linear);
  // Position relative to the parent (for UI: the visual offset, reference units, y down).
  TweenHandle move_local(GameObject& object, Vec3 target, float seconds, Ease curve = Ease::Linear);
  // World x or y only; the other coordinates stay free for other tweens and code.
  TweenHandle move_x(GameObject& object, float x, float seconds, Ease curve = Ease::Linear);
  TweenHandle move_y(GameObject& object, float y, float seconds, Ease curve = Ease::Linear);
  // Local scale.
  TweenHandle scale(GameObject& object, Vec3 target, float seconds, Ease curve = Ease::Linear);
  // Local rotation about z to `degrees` (from the current angle, the short or long way as the
  // numbers say: 0 -> 720 spins twice).
  TweenHandle rotate_z(GameObject& object, float degrees, float seconds, Ease curve = Ease::Linear);
  // Any value: calls `set` with from..to; it lives as long as `owner` (fades, counters, colours).
  TweenHandle value(GameObject& owner, float from, float to, float seconds, std::function<void(float)> set,
                    Ease curve = Ease::Linear);
  // Does nothing for `seconds`: a pause inside a chain.
  TweenHandle interval(GameObject& owner, float seconds);
  // Chains the tweens one after another; returns the last (its on_complete ends the sequence).
  TweenHandle sequence(const std::vector<TweenHandle>& steps);

  void cancel_all(const GameObject& object);
  // A live tween (running, delayed or waiting in a chain) targets the object.
  bool is_tweening(const GameObject& object) const;
  bool any_running() const;
  size_t count() const;

  void on_after_routines(Device& device) override;
  void on_scene_unloading(Device& device, Scene& scene) override;
  void on_scope_closed(Device& device, ScopeId closed) override;

  // One pass, for benchmarks and tools; the frame loop calls this from on_after_routines.
  void advance(float scaled_dt, float unscaled_dt);

 private:
  TweenHandle add(GameObject& object, float seconds, Ease curve,
                  std::function<std::function<void(float)>()> begin);

  std::vector<std::shared_ptr<detail::Tween>> tweens_;
  long long pass_ = 0;
};

}  // namespace qb::platform
