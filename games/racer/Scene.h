#pragma once

namespace qb::platform {
class Scene;
class SceneRegistry;
}  // namespace qb::platform

namespace qb::games::racer {

inline constexpr int kBuildIndex = 8;

// Builds the Racer scene: the shared framework, the circuit (road, kerbs, walls, six numbered
// checkpoints, the finish line and the start grid behind it), the two car templates, the camera
// follower and the stick under the driving controls.
void build_scene(platform::Scene& scene);
void register_scene(platform::SceneRegistry& registry);

}  // namespace qb::games::racer

namespace qb::games {
void register_racer(platform::SceneRegistry& registry);  // app/Scenes.cpp: QB_GAME(racer)
}
