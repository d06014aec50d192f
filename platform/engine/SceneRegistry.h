#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace qb::platform {

class Scene;

enum class Orientation { Portrait, Landscape };

// Scenes by build index. Scene 0 is the hub. A scene is built by code (its scene builder), the way a
// scene file would be loaded: objects, components, editor-set values.
class SceneRegistry {
 public:
  struct Entry {
    int build_index = 0;
    std::string name;
    std::function<void(Scene&)> build;
  };

  void add(int build_index, std::string name, std::function<void(Scene&)> build) {
    entries_[build_index] = Entry{build_index, std::move(name), std::move(build)};
  }
  const Entry* find(int build_index) const {
    auto it = entries_.find(build_index);
    return it == entries_.end() ? nullptr : &it->second;
  }
  std::vector<int> indexes() const {
    std::vector<int> out;
    for (const auto& [i, e] : entries_) out.push_back(i);
    return out;
  }

 private:
  std::map<int, Entry> entries_;
};

}  // namespace qb::platform
