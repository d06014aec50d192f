#pragma once
#include <cassert>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace qb::platform {

class GameObject;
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
    // Paints the game's tile picture on the hub: adds UI elements (pictures from the procedural
    // shapes) under the given element, which fills the tile's picture area. Unset: a monogram.
    std::function<void(GameObject& picture)> thumbnail;
  };

  // Each build index belongs to one scene (docs/scenes.md lists them). Adding a taken index is a
  // programmer error: it fails an assert naming both scenes, and without asserts the first stays.
  void add(int build_index, std::string name, std::function<void(Scene&)> build) {
    if (const Entry* taken = find(build_index)) {
      std::fprintf(stderr, "scene registry: build index %d is already taken by \"%s\"; \"%s\" needs a free one\n",
                   build_index, taken->name.c_str(), name.c_str());
      assert(false && "scene registry: a build index is registered twice (see the message above)");
      return;
    }
    entries_.emplace(build_index, Entry{build_index, std::move(name), std::move(build), {}});
  }
  // The same, with the picture of the game's tile on the hub.
  void add(int build_index, std::string name, std::function<void(Scene&)> build,
           std::function<void(GameObject&)> thumbnail) {
    add(build_index, std::move(name), std::move(build));
    if (auto it = entries_.find(build_index); it != entries_.end() && !it->second.thumbnail) {
      it->second.thumbnail = std::move(thumbnail);
    }
  }
  // Puts `build` at `build_index` whether or not it is taken: for test rigs that build one scene
  // after another at the same index. The app registers through add.
  void replace(int build_index, std::string name, std::function<void(Scene&)> build) {
    entries_.insert_or_assign(build_index, Entry{build_index, std::move(name), std::move(build), {}});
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
