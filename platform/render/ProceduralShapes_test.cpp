/*
 * Checks the generated shapes by sampling chosen texels instead of comparing whole images, so
 * small changes to the edge ramp do not break the tests. The distance and coverage functions are
 * also called directly with points whose answers are easy to work out by hand.
 */
#include "platform/render/ProceduralShapes.h"

#include <gtest/gtest.h>

namespace qb::platform::shapes {
namespace {

// The channels all differ, which exposes swapped ones, and red is low enough to leave room for the
// highlight to raise it.
constexpr Rgba8 kBlue{40, 90, 230, 255};

TEST(ProceduralShapes, SimpleShapesAreSolidInsideClearOutsideAndSoftOnTheEdge) {
  struct Probe {
    int x, y;
    // Both bounds are inclusive; edge texels get a wide range because their exact alpha depends on
    // the ramp.
    int min_alpha, max_alpha;
  };
  struct Case {
    const char* name;
    RgbaImage image;
    std::vector<Probe> probes;
    bool flat = true;  // one colour throughout (no shading)
  };
  const Case cases[] = {
      {"circle", circle(64, kBlue), {{32, 32, 255, 255}, {0, 0, 0, 0}, {54, 54, 60, 200}, {32, 1, 255, 255}}},
      {"ellipse",
       ellipse(100, 40, kBlue),
       {{50, 20, 255, 255}, {50, 1, 200, 255}, {2, 2, 0, 0}, {99, 2, 0, 0}}},
      {"rounded_box",
       rounded_box(100, 60, 20, kBlue),
       {{50, 30, 255, 255}, {0, 0, 0, 0}, {50, 0, 255, 255}, {0, 30, 255, 255}, {5, 6, 60, 200}}},
      {"ring", ring(80, 10, kBlue), {{40, 40, 0, 0}, {40, 4, 255, 255}, {40, 15, 0, 0}, {0, 0, 0, 0}}},
      {"outline",
       rounded_box_outline(100, 60, 20, 6, kBlue),
       {{50, 30, 0, 0}, {50, 2, 255, 255}, {2, 30, 255, 255}, {50, 7, 0, 0}, {0, 0, 0, 0}}},
      {"shadow",
       rounded_box_shadow(100, 60, 8, 10, 16, kBlue),
       {{50, 30, 255, 255}, {0, 30, 0, 8}, {8, 30, 90, 165}, {50, 1, 0, 20}}},
      {"star",
       star(100, 5, 0.45f, kBlue),
       {{50, 50, 255, 255}, {50, 10, 255, 255}, {50, 95, 0, 0}, {5, 5, 0, 0}}},
      {"burst", burst(100, kBlue), {{50, 50, 255, 255}, {0, 0, 0, 0}}, false},
  };
  for (const Case& c : cases) {
    for (const Probe& p : c.probes) {
      const Rgba8 texel = c.image.at(p.x, p.y);
      EXPECT_GE(texel.a, p.min_alpha) << c.name << " at " << p.x << "," << p.y;
      EXPECT_LE(texel.a, p.max_alpha) << c.name << " at " << p.x << "," << p.y;
      // Clear texels are exempt because the shapes do not write their colour there.
      if (texel.a > 0 && c.flat) {
        EXPECT_EQ(texel.b, kBlue.b) << c.name << " keeps its colour at " << p.x << "," << p.y;
      }
    }
  }
}

TEST(ProceduralShapes, BalloonHasShadingAHighlightAndAKnot) {
  const RgbaImage b = balloon(100, 130, kBlue);
  ASSERT_EQ(b.width(), 100);
  ASSERT_EQ(b.height(), 130);
  EXPECT_EQ(b.at(50, 57).a, 255);   // body
  EXPECT_GT(b.at(50, 126).a, 128);  // knot below the body
  EXPECT_EQ(b.at(20, 126).a, 0);    // but nothing beside it
  EXPECT_EQ(b.at(1, 1).a, 0);
  // The highlight's centre works out at about (31.2, 32.6) for this size, so this texel gets
  // nearly the full shine.
  const Rgba8 highlight = b.at(31, 33);
  const Rgba8 rim = b.at(80, 85);
  EXPECT_GT(highlight.r, kBlue.r + 60);  // the shine lifts towards white
  EXPECT_LT(rim.b, kBlue.b);             // the lower right is darker
  EXPECT_GT(rim.a, 200);
}

// Eleven steps put the midpoint at index 5, where t is exactly 0.5: 0 to 200 gives 100, and alpha
// 255 to 55 gives 155.
TEST(ProceduralShapes, GradientRunsBetweenItsEnds) {
  const RgbaImage v = gradient(4, 11, {0, 0, 0, 255}, {200, 100, 0, 55});
  EXPECT_EQ(v.at(2, 0), (Rgba8{0, 0, 0, 255}));
  EXPECT_EQ(v.at(2, 10), (Rgba8{200, 100, 0, 55}));
  EXPECT_EQ(v.at(0, 5), (Rgba8{100, 50, 0, 155}));
  const RgbaImage h = gradient(11, 2, {0, 0, 0, 255}, {250, 0, 0, 255}, false);
  EXPECT_EQ(h.at(5, 1).r, 125);
}

TEST(ProceduralShapes, PolygonDistanceHasTheRightSignAndSize) {
  const glm::vec2 square[4] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  EXPECT_FLOAT_EQ(sd_polygon({5, 5}, square), -5.0f);
  EXPECT_FLOAT_EQ(sd_polygon({13, 5}, square), 3.0f);
  // The nearest point is the corner (10, 10), offset by (3, 4), hence 5.
  EXPECT_FLOAT_EQ(sd_polygon({13, 14}, square), 5.0f);
  const glm::vec2 repeated[4] = {{0, 0}, {0, 0}, {10, 0}, {0, 10}};  // a zero-length edge
  EXPECT_LT(sd_polygon({2, 2}, repeated), 0.0f);
  // Two vertices are not a polygon, so the result is the large "far outside" distance.
  EXPECT_GT(sd_polygon({20, 20}, std::span<const glm::vec2>(square, 2)), 1e6f);
  EXPECT_FLOAT_EQ(coverage(-3.0f), 1.0f);
  EXPECT_FLOAT_EQ(coverage(0.0f), 0.5f);
  EXPECT_FLOAT_EQ(coverage(2.0f), 0.0f);
}

// The sizes are clamped before the image is allocated, so bad input gives an empty image and not a
// failure.
TEST(ProceduralShapes, ZeroOrNegativeSizesGiveEmptyImages) {
  EXPECT_TRUE(circle(0).empty());
  EXPECT_TRUE(rounded_box(-4, 10, 2).empty());
  EXPECT_TRUE(balloon(0, 0).empty());
  EXPECT_TRUE(star(-1).empty());
}

}  // namespace
}  // namespace qb::platform::shapes
