#pragma once

namespace qb::platform {
class Scene;
class SceneRegistry;
}  // namespace qb::platform

namespace qb::games::balloon_pop {

inline constexpr int kBuildIndex = 1;

// Builds the Balloon pop scene: game manager, menu controller, party manager, sound and sharing
// components, the play area (spawn positions along the bottom, the top trigger, the balloons'
// container and templates), the shared menus, the match HUD and the result dialogs.
void build_scene(platform::Scene& scene);
void register_scene(platform::SceneRegistry& registry);

}  // namespace qb::games::balloon_pop

namespace qb::games {
void register_balloon_pop(platform::SceneRegistry& registry);  // app/Scenes.cpp: QB_GAME(balloon_pop)
}
