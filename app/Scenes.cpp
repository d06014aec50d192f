#include "app/Scenes.h"

#include "app/testscene/TestScene.h"
#include "games/balloon_pop/Scene.h"
#include "games/score_it/Scene.h"
#include "games/stop_at_9/Scene.h"
#include "platform/engine/SceneRegistry.h"
#include "shell/HubScene.h"

namespace qb::app {

void register_scenes(platform::SceneRegistry& registry, bool with_test_scene) {
  registry.add(shell::kHubBuildIndex, "Hub", shell::build_hub_scene);
  games::balloon_pop::register_scene(registry);
  games::score_it::register_scene(registry);
  registry.add(games::stop_at_9::kBuildIndex, "Stop at 9", games::stop_at_9::build_scene);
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
