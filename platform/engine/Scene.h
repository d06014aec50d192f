#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/GameObject.h"

namespace qb::platform {

class Device;

// The objects of the loaded scene. The device owns one scene at a time.
class Scene {
 public:
  Scene(Device& device, int build_index, std::string name);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  Device& device() const { return *device_; }
  int build_index() const { return build_index_; }
  const std::string& name() const { return name_; }

  // A new empty object, active, at the origin, under `parent` if given.
  GameObject& create_object(std::string name, GameObject* parent = nullptr);

  // First object with this name (active or not); nullptr if none.
  GameObject* find(std::string_view name) const;
  // First object with this name that is active in the hierarchy.
  GameObject* find_active(std::string_view name) const;
  GameObject* find_with_tag(std::string_view tag) const;
  std::vector<GameObject*> find_all_with_tag(std::string_view tag) const;

  // The first component of type T on an object active in the hierarchy (or any, if asked).
  template <class T>
  T* find_component(bool include_inactive = false) const {
    for (const auto& o : objects_) {
      if (o->destroyed() || (!include_inactive && !o->active_in_hierarchy())) continue;
      if (T* t = o->get_component<T>()) return t;
    }
    return nullptr;
  }
  template <class T>
  std::vector<T*> find_components(bool include_inactive = false) const {
    std::vector<T*> out;
    for (const auto& o : objects_) {
      if (o->destroyed() || (!include_inactive && !o->active_in_hierarchy())) continue;
      for (T* t : o->get_components<T>()) out.push_back(t);
    }
    return out;
  }

  // Root objects in creation order (drawing walks these and their children).
  std::vector<GameObject*> roots() const;
  size_t object_count() const;

 private:
  friend class Device;
  friend class GameObject;
  void sweep();

  Device* device_;
  int build_index_;
  std::string name_;
  std::vector<std::shared_ptr<GameObject>> objects_;
  bool components_destroyed_ = false;  // a component was destroyed on a live object since the sweep
};

}  // namespace qb::platform
