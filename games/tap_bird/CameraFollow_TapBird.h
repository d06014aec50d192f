#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/render/model/Material.h"

namespace qb::platform {
class CameraFollow;
}

namespace qb::games::tap_bird {

// The side-scrolling camera: copies the followed bird's x (through the platform's CameraFollow on
// the same object) and scrolls the sky and ground textures by an offset that grows with x.
class CameraFollow_TapBird : public platform::Component {
 public:
  platform::MaterialPtr SkyMat;
  platform::MaterialPtr GroundMat;
  float SkyMatSpeed = 0.0f;  // texture offset added per frame, per unit of camera x
  float GroundMatSpeed = 0.0f;
  platform::Ref<platform::GameObject> target;
  float skyOffset = 0.0f;
  float GroundOffset = 0.0f;

  void awake() override;
  void update() override;

 private:
  platform::Ref<platform::CameraFollow> follower_;
};

}  // namespace qb::games::tap_bird
