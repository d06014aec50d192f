#pragma once

namespace qb::platform {
class Scene;
class SceneRegistry;
}  // namespace qb::platform

namespace qb::games::coins {

inline constexpr int kBuildIndex = 4;
inline constexpr const char* kBallTemplate = "BallGetTheCoins";

// Builds the Get the coins scene: the shared framework, the disc with its coins, the ground, the
// ball template and the joystick.
void build_scene(platform::Scene& scene);
void register_scene(platform::SceneRegistry& registry);

}  // namespace qb::games::coins

namespace qb::games {
void register_coins(platform::SceneRegistry& registry);  // app/Scenes.cpp: QB_GAME(coins)
}
