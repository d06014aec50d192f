#pragma once

namespace qb::platform {
class Scene;
class SceneRegistry;
}  // namespace qb::platform

namespace qb::games::platform_jumper {

inline constexpr int kBuildIndex = 7;

// Builds the Platform jumper scene: the shared framework, the floor and the column of platforms
// with their travel ends, the walls, the two character templates, the camera follower, and the
// left, right and jump controls.
void build_scene(platform::Scene& scene);
void register_scene(platform::SceneRegistry& registry);

}  // namespace qb::games::platform_jumper

namespace qb::games {
void register_platform_jumper(platform::SceneRegistry& registry);  // app/Scenes.cpp: QB_GAME(platform_jumper)
}
