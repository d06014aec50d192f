#pragma once

namespace qb::platform {
class Scene;
class SceneRegistry;
}  // namespace qb::platform

namespace qb::games::score_it {

inline constexpr int kBuildIndex = 9;
inline constexpr const char* kBallTemplate = "ScoreitBall";

// Builds the Score it scene: the court with its moving basket (rim, "Success" trigger) and the
// "Fail" zone, the shooting control with its spawn points, the game manager, menu controller,
// party manager, sound and sharing components, the shared menus and the match HUD.
void build_scene(platform::Scene& scene);
void register_scene(platform::SceneRegistry& registry);

}  // namespace qb::games::score_it

namespace qb::games {
void register_score_it(platform::SceneRegistry& registry);  // app/Scenes.cpp: QB_GAME(score_it)
}
