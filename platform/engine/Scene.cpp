/*
 * Keeps the scene's objects in creation order and answers lookups by walking that list from the
 * front, so the oldest match wins. Destroyed objects stay in the list until sweep drops them,
 * which is why each lookup and count here skips them.
 */
#include "platform/engine/Scene.h"

#include "platform/engine/Component.h"
#include "platform/engine/Device.h"

namespace qb::platform {

Scene::Scene(Device& device, int build_index, std::string name)
    : device_(&device), build_index_(build_index), name_(std::move(name)) {}

Scene::~Scene() = default;

GameObject& Scene::create_object(std::string name, GameObject* parent) {
  auto obj = std::make_shared<GameObject>(*this, std::move(name));
  GameObject& ref = *obj;
  objects_.push_back(std::move(obj));
  if (parent) ref.transform().set_parent(&parent->transform(), false);
  // Under a parent that outlives scopes the object gets scope 0, meaning none; otherwise it joins
  // the scope current at this moment, whatever scope its parent has.
  ref.scope_ = parent && parent->outlives_scopes() ? 0 : device_->current_scope();
  return ref;
}

GameObject* Scene::find(std::string_view name) const {
  for (const auto& o : objects_) {
    if (!o->destroyed() && o->name() == name) return o.get();
  }
  return nullptr;
}

GameObject* Scene::find_active(std::string_view name) const {
  for (const auto& o : objects_) {
    if (!o->destroyed() && o->name() == name && o->active_in_hierarchy()) return o.get();
  }
  return nullptr;
}

GameObject* Scene::find_with_tag(std::string_view tag) const {
  for (const auto& o : objects_) {
    if (!o->destroyed() && o->tag() == tag && o->active_in_hierarchy()) return o.get();
  }
  return nullptr;
}

std::vector<GameObject*> Scene::find_all_with_tag(std::string_view tag) const {
  std::vector<GameObject*> out;
  for (const auto& o : objects_) {
    if (!o->destroyed() && o->tag() == tag && o->active_in_hierarchy()) out.push_back(o.get());
  }
  return out;
}

std::vector<GameObject*> Scene::roots() const {
  std::vector<GameObject*> out;
  for (const auto& o : objects_) {
    if (!o->destroyed() && !o->transform().parent()) out.push_back(o.get());
  }
  return out;
}

size_t Scene::object_count() const {
  size_t n = 0;
  for (const auto& o : objects_) n += o->destroyed() ? 0 : 1;
  return n;
}

void Scene::sweep() {
  // Destroyed objects go first, so the component pass below visits only the remaining ones.
  std::erase_if(objects_, [](const std::shared_ptr<GameObject>& o) { return o->destroyed(); });
  if (!components_destroyed_) return;
  // Lowered before erasing, so if a destructor run below raises it again, the next sweep still
  // looks.
  components_destroyed_ = false;
  for (auto& o : objects_) {
    std::erase_if(o->components_, [](const std::shared_ptr<Component>& c) { return c->destroyed(); });
  }
}

}  // namespace qb::platform
