#pragma once
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/engine/Ref.h"
#include "platform/engine/Scopes.h"
#include "platform/engine/Transform.h"

namespace qb::platform {

class Component;
class Device;
class Scene;

// A named object of a scene: a transform, tags, an active flag and components.
// Objects are owned by their scene; keep a Ref<GameObject> (see `ref()`) where a pointer could dangle.
class GameObject : public std::enable_shared_from_this<GameObject> {
 public:
  GameObject(Scene& scene, std::string name);
  ~GameObject();
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;

  const std::string& name() const { return name_; }
  void set_name(std::string name) { name_ = std::move(name); }
  const std::string& tag() const { return tag_; }
  void set_tag(std::string tag) { tag_ = std::move(tag); }
  bool compare_tag(std::string_view tag) const { return tag_ == tag; }
  int layer() const { return layer_; }
  void set_layer(int layer) { layer_ = layer; }

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  Scene& scene() const { return *scene_; }
  Device& device() const;

  bool active_self() const { return active_self_; }
  bool active_in_hierarchy() const;
  // Shows or hides the object and its children. Hiding ends the routines of its components.
  void set_active(bool active);

  template <class T, class... Args>
  T& add_component(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "components derive from Component");
    auto c = std::make_shared<T>(std::forward<Args>(args)...);
    T& ref = *c;
    attach(std::move(c));
    return ref;
  }
  template <class T>
  T* get_component() const {
    for (const auto& c : components_) {
      if (auto* t = dynamic_cast<T*>(c.get()); t && !component_destroyed(*c)) return t;
    }
    return nullptr;
  }
  template <class T>
  std::vector<T*> get_components() const {
    std::vector<T*> out;
    for (const auto& c : components_) {
      if (auto* t = dynamic_cast<T*>(c.get()); t && !component_destroyed(*c)) out.push_back(t);
    }
    return out;
  }
  // This object first, then its descendants depth first; inactive ones only when asked.
  template <class T>
  T* get_component_in_children(bool include_inactive = false) const {
    if (!include_inactive && !active_in_hierarchy()) return nullptr;
    if (T* t = get_component<T>()) return t;
    for (Transform* c : transform_.children()) {
      if (T* t = c->game_object().get_component_in_children<T>(include_inactive)) return t;
    }
    return nullptr;
  }
  template <class T>
  T* get_component_in_parent() const {
    for (const GameObject* o = this; o;
         o = o->transform_.parent() ? &o->transform_.parent()->game_object() : nullptr) {
      if (T* t = o->get_component<T>()) return t;
    }
    return nullptr;
  }
  const std::vector<std::shared_ptr<Component>>& components() const { return components_; }

  // The scope this object was made in (0: none, or made under an object that outlives scopes);
  // closing that scope destroys it.
  ScopeId scope() const { return scope_; }
  // Kept out of every scope, with its descendants: no scope destroys it, and the routines, delayed
  // calls and tweens of it and its descendants belong to no scope (a HUD, the shared menus).
  void set_outlives_scopes(bool on) { outlives_scopes_ = on; }
  // This object or one of its ancestors outlives scopes.
  bool outlives_scopes() const;

  bool destroyed() const { return destroyed_; }
  Ref<GameObject> ref() { return Ref<GameObject>(shared_from_this()); }
  // Destroys at the end of the frame, or `delay` scaled seconds from now.
  void destroy(float delay = 0.0f);

 private:
  friend class Device;
  friend class Scene;
  friend class Transform;
  void attach(std::shared_ptr<Component> c);
  static bool component_destroyed(const Component& c);
  // Called when the parent changes or an ancestor is shown or hidden.
  void hierarchy_changed(bool was_active_in_hierarchy);
  void propagate_activation(bool now_active);

  Scene* scene_;
  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool active_self_ = true;
  bool destroyed_ = false;
  bool outlives_scopes_ = false;
  ScopeId scope_ = 0;
  Transform transform_;
  std::vector<std::shared_ptr<Component>> components_;
};

}  // namespace qb::platform
