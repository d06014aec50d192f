#pragma once
#include <string>

namespace qb::platform {
class SceneRegistry;
}

namespace qb::app {

// The scene for looking at the front end and for scripted play of it. It is not a game: it joins
// the registry only when the app starts on it, so the hub never lists it.
inline constexpr int kTestSceneIndex = 90;

// Every scene of the app by build index (Scenes.cpp, one line per scene).
void register_scenes(platform::SceneRegistry& registry, bool with_test_scene);

// "0 (Hub), 10 (Stop at 9), 90 (Test scene)": the scenes `--scene` accepts.
std::string describe_scenes();

}  // namespace qb::app
