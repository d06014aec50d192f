#pragma once

namespace qb::platform {
class Scene;
class SceneRegistry;
}  // namespace qb::platform

namespace qb::games::monster_road {

inline constexpr int kBuildIndex = 13;

// Builds the Monster road scene: the shared framework, the road with its four lanes, the monster
// and ball templates, the wave spawner and the lane buttons.
void build_scene(platform::Scene& scene);
void register_scene(platform::SceneRegistry& registry);

}  // namespace qb::games::monster_road

namespace qb::games {
void register_monster_road(platform::SceneRegistry& registry);  // app/Scenes.cpp: QB_GAME(monster_road)
}
