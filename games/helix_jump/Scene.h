#pragma once

namespace qb::platform {
class Scene;
class SceneRegistry;
}  // namespace qb::platform

namespace qb::games::helix_jump {

inline constexpr int kBuildIndex = 5;
inline constexpr const char* kBallTemplate_p1 = "HelixBall_p1";
inline constexpr const char* kBallTemplate_p2 = "HelixBall_p2";
inline constexpr const char* kSwipeControllerName = "SwipeController";

// Builds the Helix jump scene: the shared framework, the tower on its rod, the two ball templates,
// the camera follower and the swipe area.
void build_scene(platform::Scene& scene);
void register_scene(platform::SceneRegistry& registry);

}  // namespace qb::games::helix_jump

namespace qb::games {
void register_helix_jump(platform::SceneRegistry& registry);  // app/Scenes.cpp: QB_GAME(helix_jump)
}
