/*
 * Works out whether an object is effectively shown and passes changes of that on to its components
 * through the device. The answer depends on the object's own flag and those of its ancestors, so
 * it is found by walking up the parents on each query instead of being stored. Only a real change
 * in it is sent down the tree.
 */
#include "platform/engine/GameObject.h"

#include "platform/engine/Component.h"
#include "platform/engine/Device.h"
#include "platform/engine/Scene.h"

namespace qb::platform {

GameObject::GameObject(Scene& scene, std::string name)
    : scene_(&scene), name_(std::move(name)), transform_(*this) {}

GameObject::~GameObject() = default;

Device& GameObject::device() const { return scene_->device(); }

bool GameObject::active_in_hierarchy() const {
  for (const GameObject* o = this; o;
       o = o->transform_.parent() ? &o->transform_.parent()->game_object() : nullptr) {
    if (!o->active_self_) return false;
  }
  // Only this object's own destroyed flag counts; the walk does not look at those of its
  // ancestors.
  return !destroyed_;
}

bool GameObject::outlives_scopes() const {
  for (const GameObject* o = this; o;
       o = o->transform_.parent() ? &o->transform_.parent()->game_object() : nullptr) {
    if (o->outlives_scopes_) return true;
  }
  return false;
}

void GameObject::set_active(bool active) {
  if (destroyed_ || active == active_self_) return;
  // Must be read before the flag changes. Under a hidden parent both values are false, so no
  // component is called.
  const bool was = active_in_hierarchy();
  active_self_ = active;
  const bool now = active_in_hierarchy();
  if (was != now) propagate_activation(now);
}

void GameObject::hierarchy_changed(bool was_active_in_hierarchy) {
  const bool now = active_in_hierarchy();
  if (now != was_active_in_hierarchy) propagate_activation(now);
}

void GameObject::propagate_activation(bool now_active) {
  Device& d = device();
  // Iterates over a copy because lifecycle code may add components meanwhile; the shared pointers
  // also keep each one alive during its call.
  const auto components = components_;
  for (const auto& c : components) {
    if (c->destroyed()) continue;
    if (now_active) {
      d.component_activated(*c);
    } else {
      d.component_deactivated(*c);
      d.scheduler().stop_all(*c);
    }
  }
  const auto children = transform_.children();
  for (Transform* child : children) {
    // A child switched off itself was hidden before and stays hidden, so its whole subtree is
    // skipped.
    if (child->game_object().active_self_) child->game_object().propagate_activation(now_active);
  }
}

void GameObject::attach(std::shared_ptr<Component> c) {
  // Set before activation, since awake may already ask for its game object.
  c->owner_ = this;
  Component& ref = *c;
  components_.push_back(std::move(c));
  // On a hidden object nothing is called yet; propagate_activation does it when the object is
  // shown.
  if (active_in_hierarchy()) device().component_activated(ref);
}

bool GameObject::component_destroyed(const Component& c) { return c.destroyed(); }

void GameObject::destroy(float delay) { device().destroy(*this, delay); }

}  // namespace qb::platform
