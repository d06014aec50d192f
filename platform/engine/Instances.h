#pragma once
#include <memory>
#include <typeindex>
#include <unordered_map>

namespace qb::platform {

class Component;

// The "static instance" of each class, per device: the menu controller, party manager, game
// manager and several actors register themselves here when created.
class Instances {
 public:
  template <class T>
  void set(T* self) {
    map_[std::type_index(typeid(T))] =
        self ? std::weak_ptr<Component>(self->weak_from_this()) : std::weak_ptr<Component>{};
  }
  // The registered instance, or nullptr when none is registered or it has been destroyed.
  template <class T>
  T* get() const {
    auto it = map_.find(std::type_index(typeid(T)));
    if (it == map_.end()) return nullptr;
    auto c = it->second.lock();
    if (!c || component_destroyed(*c)) return nullptr;
    return static_cast<T*>(c.get());
  }
  void clear() { map_.clear(); }

 private:
  static bool component_destroyed(const Component& c);
  std::unordered_map<std::type_index, std::weak_ptr<Component>> map_;
};

}  // namespace qb::platform
