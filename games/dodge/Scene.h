#pragma once

namespace qb::platform {
class Scene;
class SceneRegistry;
}  // namespace qb::platform

namespace qb::games::dodge {

inline constexpr int kBuildIndex = 3;

// Builds the Dodge scene: the shared framework, the play field (ground, walls, drop points), the
// character, ball and break-up templates, and the left and right hold buttons.
void build_scene(platform::Scene& scene);
void register_scene(platform::SceneRegistry& registry);

}  // namespace qb::games::dodge

namespace qb::games {
void register_dodge(platform::SceneRegistry& registry);  // app/Scenes.cpp: QB_GAME(dodge)
}
