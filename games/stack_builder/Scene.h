#pragma once

namespace qb::platform {
class Scene;
class SceneRegistry;
}  // namespace qb::platform

namespace qb::games::stack_builder {

inline constexpr int kBuildIndex = 2;

// Builds the Stack builder scene: the shared framework, the foot of the tower, the stack with its
// notes, and the best-score label.
void build_scene(platform::Scene& scene);
void register_scene(platform::SceneRegistry& registry);

}  // namespace qb::games::stack_builder

namespace qb::games {
void register_stack_builder(platform::SceneRegistry& registry);  // app/Scenes.cpp: QB_GAME(stack_builder)
}
