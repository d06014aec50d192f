/*
 * Gives a component access to its owner's surroundings and hands its routines and delayed calls to
 * the device's scheduler, which finds them again by component and name. Enabling only sets a flag
 * here; the device decides which lifecycle hooks follow. Nearly everything goes through owner_, so
 * the component must be attached to an object first.
 */
#include "platform/engine/Component.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"

namespace qb::platform {

Transform& Component::transform() const { return owner_->transform(); }
Device& Component::device() const { return owner_->device(); }
Scene& Component::scene() const { return owner_->scene(); }
Log& Component::log() const { return owner_->device().log(); }

void Component::set_enabled(bool enabled) {
  if (enabled == enabled_ || destroyed_) return;
  enabled_ = enabled;
  // While the object is hidden or awake has not run, only the flag changes; the device checks it
  // when it later activates the component.
  if (!owner_->active_in_hierarchy() || !awoken_) return;
  Device& d = device();
  if (enabled) {
    d.component_activated(*this);
  } else {
    d.component_deactivated(*this);
  }
}

bool Component::is_active_and_enabled() const {
  return enabled_ && !destroyed_ && owner_->active_in_hierarchy();
}

void Component::start_routine(std::string name, Routine routine) {
  if (destroyed_ || !owner_->active_in_hierarchy()) {
    log().warn("routine '{}' not started: '{}' is hidden or destroyed", name, owner_->name());
    return;
  }
  Device& d = device();
  // The routine is tagged with the scope open now, so Device::close_scope() can end it with that
  // scope.
  d.scheduler().start(*this, std::move(name), std::move(routine), d.time().time, d.time().frame_count,
                      d.scope_for(*owner_));
}

void Component::stop_routine(std::string_view name) { device().scheduler().stop(*this, name); }
void Component::stop_all_routines() { device().scheduler().stop_all(*this); }
bool Component::is_routine_running(std::string_view name) const {
  return device().scheduler().running(*this, name);
}

void Component::invoke(std::string name, float delay, std::function<void()> fn) {
  // A repeat rate of zero makes this a single call.
  invoke_repeating(std::move(name), delay, 0.0f, std::move(fn));
}

void Component::invoke_repeating(std::string name, float delay, float repeat_rate,
                                 std::function<void()> fn) {
  if (destroyed_) return;
  Device& d = device();
  // The due time is on the scaled clock: a delay of 1.5 at time 12 is due at 13.5, and a time
  // scale of 0 holds it back.
  d.scheduler().invoke(*this, std::move(name), d.time().time + static_cast<double>(delay),
                       repeat_rate, std::move(fn), d.scope_for(*owner_));
}

void Component::cancel_invoke(std::string_view name) { device().scheduler().cancel_invoke(*this, name); }
void Component::cancel_all_invokes() { device().scheduler().cancel_all_invokes(*this); }
bool Component::is_invoking(std::string_view name) const {
  return device().scheduler().invoking(*this, name);
}

bool Instances::component_destroyed(const Component& c) { return c.destroyed(); }

}  // namespace qb::platform
