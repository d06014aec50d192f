#pragma once

namespace qb::platform {
class Scene;
class SceneRegistry;
}  // namespace qb::platform

namespace qb::shell {

inline constexpr int kHubBuildIndex = 0;
inline constexpr const char* kPrivacyPolicyUrl = "https://quillbox.invalid/privacy";

// Builds the launcher hub: one button per game scene registered on the device (build index 1 and
// up, in index order), the nickname panel, the sound switch, the loading screen, the consent
// question and the exit button.
void build_hub_scene(platform::Scene& scene);
void register_hub_scene(platform::SceneRegistry& registry);

}  // namespace qb::shell
