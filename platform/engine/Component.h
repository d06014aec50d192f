#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"

namespace qb::platform {

class Device;
class GameObject;
class Log;
class Scene;
class Transform;
struct Collision;

// Behaviour attached to an object. The device calls the lifecycle hooks in the order written in
// docs/engine.md: awake when created (all of a scene's components before any starts), on_enable
// when it becomes enabled and active, start once before its first tick, update every frame,
// fixed_update every physics step, on_disable, and on_destroy.
class Component : public std::enable_shared_from_this<Component> {
 public:
  Component() = default;
  virtual ~Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  GameObject& game_object() const { return *owner_; }
  Transform& transform() const;
  Device& device() const;
  Scene& scene() const;
  Log& log() const;

  bool enabled() const { return enabled_; }
  void set_enabled(bool enabled);
  bool is_active_and_enabled() const;
  bool destroyed() const { return destroyed_; }
  template <class T = Component>
  Ref<T> ref() {
    return Ref<T>(std::static_pointer_cast<T>(shared_from_this()));
  }

  // --- timed routines -------------------------------------------------------------------------
  // Runs `routine` at once up to its first wait; later steps resume between frames. Routines end
  // when the object is hidden or destroyed. Starting on a hidden object logs a warning and does nothing.
  void start_routine(std::string name, Routine routine);
  void start_routine(Routine routine) { start_routine({}, std::move(routine)); }
  // Stops every routine of this component started under `name`; stopping none is fine.
  void stop_routine(std::string_view name);
  void stop_all_routines();
  bool is_routine_running(std::string_view name) const;

  // --- delayed calls --------------------------------------------------------------------------
  // Calls `fn` after `delay` scaled seconds (and then every `repeat_rate` seconds if positive).
  // Delayed calls survive hiding and end with the component.
  void invoke(std::string name, float delay, std::function<void()> fn);
  void invoke_repeating(std::string name, float delay, float repeat_rate, std::function<void()> fn);
  void cancel_invoke(std::string_view name);
  void cancel_all_invokes();
  bool is_invoking(std::string_view name) const;

  // --- static instances (one per class per device) ---------------------------------------------
  template <class T>
  void register_instance(T* self);
  template <class T>
  T* instance() const;

  // --- lifecycle hooks ------------------------------------------------------------------------
  virtual void awake() {}
  virtual void on_enable() {}
  virtual void start() {}
  virtual void update() {}
  virtual void fixed_update() {}
  virtual void on_disable() {}
  virtual void on_destroy() {}
  virtual void on_collision_enter(const Collision&) {}
  virtual void on_collision_exit(const Collision&) {}
  virtual void on_trigger_enter(const Collision&) {}
  virtual void on_trigger_exit(const Collision&) {}
  // Every physics step while the pair still touches, from the step after its enter.
  virtual void on_collision_stay(const Collision&) {}
  virtual void on_trigger_stay(const Collision&) {}
  // The pointer went down over one of this object's colliders (2D point or 3D ray hit).
  virtual void on_tap() {}

 private:
  friend class Device;
  friend class GameObject;
  GameObject* owner_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool enable_called_ = false;
  bool started_ = false;
  bool start_queued_ = false;
  bool destroyed_ = false;
};

}  // namespace qb::platform

#include "platform/engine/Device.h"

namespace qb::platform {

template <class T>
void Component::register_instance(T* self) {
  device().instances().set<T>(self);
}
template <class T>
T* Component::instance() const {
  return device().instances().template get<T>();
}

}  // namespace qb::platform
