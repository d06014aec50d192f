#pragma once

namespace qb::platform {
class Scene;
class SceneRegistry;
}  // namespace qb::platform

namespace qb::games::stop_at_9 {

inline constexpr int kBuildIndex = 10;

// Builds the Stop at 9 scene: game manager, menu controller, party manager, sound and sharing
// components, the shared menus and this game's stopwatch screen.
void build_scene(platform::Scene& scene);
void register_scene(platform::SceneRegistry& registry);

}  // namespace qb::games::stop_at_9

namespace qb::games {
void register_stop_at_9(platform::SceneRegistry& registry);  // app/Scenes.cpp: QB_GAME(stop_at_9)
}
