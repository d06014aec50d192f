#pragma once

namespace qb::platform {
class Scene;
class SceneRegistry;
}  // namespace qb::platform

namespace qb::games::tower {

inline constexpr int kBuildIndex = 12;
inline constexpr int kSteps = 12;  // the tower's steps, bottom one included
inline constexpr const char* kPlayer1Template = "Player_1_Tower";
inline constexpr const char* kPlayer2Template = "Player_2_Tower";
// The answer buttons, in answer order (1 "O", 2 "X", 3 "W", 4 "Z").
inline constexpr const char* kAnswerButtons[] = {"AnswerOButton", "AnswerXButton", "AnswerWButton",
                                                 "AnswerZButton"};

// Builds the Tower scene: the shared framework, the tower of steps with their symbols, the two
// figure templates, the following camera and the four answer buttons.
void build_scene(platform::Scene& scene);
void register_scene(platform::SceneRegistry& registry);

}  // namespace qb::games::tower

namespace qb::games {
void register_tower(platform::SceneRegistry& registry);  // app/Scenes.cpp: QB_GAME(tower)
}
