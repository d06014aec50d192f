/*
 * Checks the fit for several window shapes, the conversion between window and logical points, and
 * the fallback for a window of zero size. The expected values are worked out by hand from the
 * smaller of the two size ratios.
 */
#include "platform/render/Letterbox.h"

#include <gtest/gtest.h>
#include <glm/geometric.hpp>

namespace qb::platform {
namespace {

TEST(Letterbox, FitsTheCanvasCentredWithBarsOnTheSpareSides) {
  struct Case {
    glm::ivec2 logical, window;
    float scale;
    glm::vec2 offset;
  };
  // The wide-window row leaves 1920 - 607.5 = 1312.5 spare, half of which is 656.25, floored to
  // 656. In the last row the height used is about 321.8, so the offset is 339.1, floored to 339.
  const Case cases[] = {
      {{720, 1280}, {720, 1280}, 1.0f, {0, 0}},         // exact
      {{720, 1280}, {360, 640}, 0.5f, {0, 0}},          // same aspect, smaller
      {{720, 1280}, {1920, 1080}, 0.84375f, {656, 0}},  // portrait in a wide window: side bars
      {{1280, 720}, {800, 800}, 0.625f, {0, 175}},      // landscape in a square: top and bottom bars
      {{720, 1280}, {181, 1000}, 181.0f / 720.0f, {0, 339}},
  };
  for (const Case& c : cases) {
    const Letterbox box = Letterbox::fit(c.logical, c.window);
    EXPECT_FLOAT_EQ(box.scale(), c.scale);
    EXPECT_EQ(box.offset(), c.offset) << c.window.x << "x" << c.window.y;
    const Rect dst = box.destination();
    // Rounding the size up must not push the canvas past the window. The last row is the tight
    // one: its width has to round to exactly 181.
    EXPECT_LE(dst.right(), static_cast<float>(c.window.x));
    EXPECT_LE(dst.bottom(), static_cast<float>(c.window.y));
  }
}

TEST(Letterbox, MapsWindowPointsToReferenceUnitsAndBack) {
  const Letterbox box = Letterbox::fit({720, 1280}, {1920, 1080});
  // Exact comparison works because 0.84375 is representable in binary: 303.75 / 0.84375 = 360 and
  // 540 / 0.84375 = 640.
  EXPECT_EQ(box.to_logical({656 + 303.75f, 540}), glm::vec2(360, 640));
  EXPECT_EQ(box.to_logical({656, 0}), glm::vec2(0, 0));
  EXPECT_EQ(box.to_logical({656 + 607.5f, 1080}), glm::vec2(720, 1280));
  const glm::vec2 p{123.0f, 987.0f};
  // An arbitrary point can pick up float rounding on the way there and back, hence a tolerance
  // instead of equality.
  EXPECT_LT(glm::length(box.to_logical(box.to_window(p)) - p), 1e-3f);

  // The left bar maps to negative x: off the canvas, clamped to its edge.
  const glm::vec2 in_bar = box.to_logical({100, 540});
  // (100 - 656) / 0.84375 is about -659, while y is still 640, so clamping changes x alone.
  EXPECT_LT(in_bar.x, 0.0f);
  EXPECT_FALSE(box.on_canvas(in_bar));
  EXPECT_EQ(box.clamp(in_bar), glm::vec2(0, 640));
  EXPECT_TRUE(box.on_canvas({719.5f, 0.0f}));
  // Beyond the far corner on both axes, so each is limited separately.
  EXPECT_EQ(box.clamp({800, 1300}), glm::vec2(720, 1280));
}

TEST(Letterbox, AMinimisedWindowMapsOneToOne) {
  const Letterbox box = Letterbox::fit({720, 1280}, {0, 0});
  EXPECT_EQ(box.scale(), 1.0f);
  EXPECT_EQ(box.to_logical({10, 20}), glm::vec2(10, 20));
}

}  // namespace
}  // namespace qb::platform
