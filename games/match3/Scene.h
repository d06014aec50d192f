#pragma once

namespace qb::platform {
class Scene;
class SceneRegistry;
}  // namespace qb::platform

namespace qb::games::match3 {

inline constexpr int kBuildIndex = 6;

// Builds the Match-3 duel scene: the shared framework, the gem board and its templates.
void build_scene(platform::Scene& scene);
void register_scene(platform::SceneRegistry& registry);

}  // namespace qb::games::match3

namespace qb::games {
void register_match3(platform::SceneRegistry& registry);  // app/Scenes.cpp: QB_GAME(match3)
}
