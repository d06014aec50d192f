#include "app/Scenes.h"

#include "app/testscene/TestScene.h"
#include "platform/engine/SceneRegistry.h"
#include "shell/HubScene.h"

namespace qb::games {

// QB_GAME(folder) calls qb::games::register_<folder>, which the game's Scene.cpp defines (it adds
// the game's scene at its build index). A new game adds one line here and nothing else outside
// its folder.
#define QB_GAME(folder)                                         \
  {                                                             \
    void register_##folder(platform::SceneRegistry& registry);  \
    register_##folder(registry);                                \
  }

void register_games(platform::SceneRegistry& registry) {
  QB_GAME(balloon_pop)
  QB_GAME(coins)
  QB_GAME(dodge)
  QB_GAME(helix_jump)
  QB_GAME(match3)
  QB_GAME(monster_road)
  QB_GAME(score_it)
  QB_GAME(stack_builder)
  QB_GAME(stop_at_9)
}

#undef QB_GAME

}  // namespace qb::games

namespace qb::app {

void register_scenes(platform::SceneRegistry& registry, bool with_test_scene) {
  registry.add(shell::kHubBuildIndex, "Hub", shell::build_hub_scene);
  games::register_games(registry);
  if (with_test_scene) registry.add(kTestSceneIndex, "Test scene", test_scene::build_scene);
}

std::string describe_scenes() {
  platform::SceneRegistry all;
  register_scenes(all, true);
  std::string out;
  for (int index : all.indexes()) {
    if (!out.empty()) out += ", ";
    out += std::to_string(index) + " (" + all.find(index)->name + ")";
  }
  return out;
}

}  // namespace qb::app
