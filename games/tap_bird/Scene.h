#pragma once

namespace qb::platform {
class Scene;
class SceneRegistry;
}  // namespace qb::platform

namespace qb::games::tap_bird {

inline constexpr int kBuildIndex = 11;

// Builds the Tap bird scene (landscape): the shared framework, the bird templates, the ring
// course generator, the ground and finish line, the scrolling sky and ground, and the jump button.
void build_scene(platform::Scene& scene);
void register_scene(platform::SceneRegistry& registry);

}  // namespace qb::games::tap_bird

namespace qb::games {
void register_tap_bird(platform::SceneRegistry& registry);  // app/Scenes.cpp: QB_GAME(tap_bird)
}
