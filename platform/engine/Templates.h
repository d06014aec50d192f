#pragma once
#include <functional>
#include <map>
#include <string>

namespace qb::platform {

class GameObject;

// Named object factories: a template fills a fresh object (its components, children and values),
// and is copied into the scene on demand. Networked spawn copies templates by name on every device.
class Templates {
 public:
  using Builder = std::function<void(GameObject& root)>;

  void add(std::string name, Builder build) { builders_[std::move(name)] = std::move(build); }
  bool has(const std::string& name) const { return builders_.count(name) != 0; }
  const Builder* find(const std::string& name) const {
    auto it = builders_.find(name);
    return it == builders_.end() ? nullptr : &it->second;
  }
  void clear() { builders_.clear(); }

 private:
  std::map<std::string, Builder> builders_;
};

// An editor-set reference to a template, as a game field holds it.
struct Template {
  std::string name;
  bool empty() const { return name.empty(); }
};

}  // namespace qb::platform
