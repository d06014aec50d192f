/*
 * Builds a small scene with UI and a sprite, then checks the signature both ways: equal after an
 * idle frame, different after each single change.
 */
#include "app/FrameSignature.h"

#include <gtest/gtest.h>

#include "platform/render/model/SpriteRenderer.h"
#include "platform/ui/UiTestRig.h"

namespace qb::app {
namespace {

using namespace qb::platform;

TEST(FrameSignature, ChangesExactlyWhenThePictureCan) {
  testing::UiRig rig;
  rig.build([](Scene& scene) {
    Canvas& c = ui::canvas(scene, "Canvas");
    ui::text(c, "Score", Placement::centered(200, 60), "0");
    ui::button(c, "Play", Placement::centered(300, 100, 0, 200), "Play");
    scene.create_object("Ball").add_component<SpriteRenderer>().sprite = "circle";
  });
  // Taken before the idle frame, so anything that varies from frame to frame by itself would fail
  // the next check.
  const size_t still = frame_signature(rig.device);
  rig.frame();
  EXPECT_EQ(frame_signature(rig.device), still) << "a frame where nothing happened";

  const auto changes = [&](const char* what, const std::function<void()>& change) {
    // Measured anew for each change, because the changes pile up on the same rig.
    const size_t before = frame_signature(rig.device);
    change();
    EXPECT_NE(frame_signature(rig.device), before) << what;
  };
  changes("a text", [&] { rig.get<Text>("Score").text = "1"; });
  changes("a sprite moving", [&] { rig.find("Ball").transform().set_position({1, 0, 0}); });
  changes("a sprite's colour", [&] { rig.get<SpriteRenderer>("Ball").color = Color{1, 0, 0, 1}; });
  changes("a panel hidden", [&] { rig.find("Play").set_active(false); });
  // The text itself stays "1" here; only its place on the canvas moves.
  changes("a tween's offset", [&] { rig.find("Score").transform().set_local_position({0, 10, 0}); });
}

}  // namespace
}  // namespace qb::app
