#pragma once
#include <string>
#include <vector>

#include "games/stack_builder/StackCut.h"
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"
#include "platform/render/model/Material.h"

namespace qb::platform {
class AudioSource;
class Camera;
class GameObject;
class Text;
}  // namespace qb::platform

namespace qb::games::stack_builder {

using platform::Ref;

// The tower on this device: the swinging block, the drops and cuts, the camera and the effects.
// It knows nothing of the network; it tells the game manager of every placed block and of its
// player's miss.
class StackBehaviourScript : public platform::Component {
 public:
  static constexpr const char* START_MENU = "startmenu";
  static constexpr const char* PLAYING = "playing";
  static constexpr const char* GAME_OVER = "gameover";
  static constexpr float BLOCK_WIDTH = StackRule::kBlockWidth;
  static constexpr float BLOCK_HEIGHT = 0.25f;
  static constexpr float BLOCK_BOUNDS = 1.5f;
  static constexpr float TOLERANCE = StackRule::kTolerance;
  static constexpr int PERFECT_BONUS = StackRule::kPerfectBonus;
  static constexpr float PERFECT_INCREASE = StackRule::kPerfectIncrease;
  static constexpr int TOTAL_COLOURS = StackPalette::kTotalColours;
  static constexpr float TILE_START_SPEED = 1.5f;
  static constexpr float TILE_SPEED_INCREASE = 0.01f;
  // The camera after a miss: zooms out to this orthographic size and circles the tower.
  static constexpr float kZoomedOutSize = 10.0f;
  static constexpr float kZoomPerSecond = 0.5f;
  static constexpr float kCircleDegreesPerSecond = 25.0f;
  // Wide enough for the whole swing on a portrait screen.
  static constexpr float kStartOrthographicSize = 3.0f;
  // Falling pieces and the missed block are removed once they are well out of sight.
  static constexpr float kFallingLifetime = 4.0f;
  static constexpr float kFallingMass = 5.0f;

  float tileSpeed = 0.0f;
  float tileTransition = 0.0f;
  std::string state;
  int blockCount = 0;
  std::vector<platform::Color> blockColours;
  platform::Color currentColour{0, 0, 0, 0};
  int currentColourIndex = 0;
  Ref<platform::GameObject> topBlock;
  Ref<platform::GameObject> movingBlock;
  bool movingBlockXDir = false;
  Ref<platform::Camera> theCamera;
  platform::Vec3 cameraStartPoint{0.0f};
  platform::Quat cameraStartRotation{1, 0, 0, 0};
  platform::Color perfectHaloColor{1, 1, 1, 0.5f};
  platform::MaterialPtr transparentMaterial;
  platform::MaterialPtr blockMaterial;  // shared by every block; each block tints it
  Ref<platform::GameObject> baseBlock;
  Ref<platform::Text> hiScoreLabel;
  std::vector<std::string> notes;
  Ref<platform::AudioSource> audioSource;
  int perfectCount = 0;

  void awake() override;
  void start() override;
  void update() override;

  void StartGame();

  // Every halo, fading or not (tests, and the clean-up at a start).
  std::vector<platform::GameObject*> halos() const;
  void updateHiScoreLabel();

 private:
  void InitGame();
  bool dropped_this_frame() const;
  void playingUpdate(float dt);
  void gameOverUpdate(float dt);
  bool AddCube();
  platform::GameObject& NewTopBlock(float xWidth, float yWidth, float zWidth, float xPos, float yPos,
                                    float zPos);
  void NewMovingBlock();
  void NewBrokenBlock(float xPos, float yPos, float zPos, float xScale, float yScale, float zScale);
  void NewPerfectHalo();
  void NextColour();
  void PlayNextNote();
  void gameOver();
  platform::GameObject& cube(const std::string& name, platform::Vec3 size, platform::Vec3 at,
                             platform::Color colour);
};

}  // namespace qb::games::stack_builder
