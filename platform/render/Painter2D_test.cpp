/*
 * Draws with the painter on a headless canvas and reads single pixels back to check shape, colour
 * and blending. Coordinates are chosen from the geometry: just inside and outside edges, on the
 * joins between pieces, or clear of soft rims where an exact colour is expected. The last argument
 * of near_color() is the tolerance, 0 where no blending should have taken part.
 */
#include "platform/render/Painter2D.h"

#include "platform/render/RenderTestFixture.h"
#include "platform/render/TextureLibrary.h"

namespace qb::platform {
namespace {

constexpr Rgba8 kRed{220, 40, 40, 255};

using Painter2DTest = HeadlessTest;

TEST_F(Painter2DTest, RoundedPanelFillsInsideAndLeavesItsCornersOutside) {
  ctx().painter().fill_rounded_rect({100, 100, 300, 200}, 40, kRed);
  EXPECT_TRUE(near_color(pixel(250, 200), kRed, 0));
  EXPECT_TRUE(near_color(pixel(100, 200), kRed, 0));  // straight edges are crisp and inside
  // The box covers x 100 to 399, so 399 is its last column and 400 is already background.
  EXPECT_TRUE(near_color(pixel(399, 200), kRed, 0));
  EXPECT_TRUE(near_color(pixel(99, 200), kBackground, 0));
  EXPECT_TRUE(near_color(pixel(400, 200), kBackground, 0));
  // The corner square outside the arc keeps the background, all four corners.
  for (auto [x, y] : {std::pair{101, 101}, {398, 101}, {101, 298}, {398, 298}}) {
    // Pixel 101, 101 lies about 54 units from the arc's centre at 140, 140, well beyond the radius
    // of 40.
    EXPECT_TRUE(near_color(pixel(x, y), kBackground, 0)) << x << "," << y;
  }
  // On the arc the coverage gives a blend, not a hard step.
  const Rgba8 edge = pixel(111, 111);
  // The centre of pixel 111, 111 is about 40.3 units from the arc's centre, so the edge cuts
  // through it and the colour must lie clearly between both ends.
  EXPECT_GT(edge.r, kBackground.r + 20);
  EXPECT_LT(edge.r, kRed.r - 20);
}

TEST_F(Painter2DTest, TranslucentShapesBlendOnceWithoutSeams) {
  const Rgba8 half_white{255, 255, 255, 128};
  ctx().painter().fill_rounded_rect({100, 100, 300, 200}, 40, half_white);
  ctx().painter().stroke_rounded_rect({100, 400, 300, 200}, 30, 12, half_white);
  // Alpha 128 adds 128 and keeps about half of the background, so a red of 133 means one blend. A
  // pixel painted twice would read about 194, far outside the tolerance of 2.
  const Rgba8 expected{133, 138, 143, 255};
  // Across the joins between the middle band, the side bands and the corner pieces.
  for (auto [x, y] : {std::pair{139, 200},
                      {140, 200},
                      {141, 200},
                      {250, 101},
                      {250, 200},
                      {139, 141},
                      {140, 140},
                      {135, 135},
                      {139, 139}}) {
    EXPECT_TRUE(near_color(pixel(x, y), expected, 2)) << x << "," << y;
  }
  // The border's corner squares have side 30, so its pieces meet at x 130 and y 430; the probes
  // sit on both sides of those joins.
  for (auto [x, y] : {std::pair{105, 500},
                      {111, 500},
                      {105, 429},
                      {105, 430},
                      {250, 405},
                      {250, 595},
                      {129, 401},
                      {130, 401}}) {
    EXPECT_TRUE(near_color(pixel(x, y), expected, 2)) << x << "," << y;
  }
  EXPECT_TRUE(near_color(pixel(250, 500), kBackground, 0));  // inside the border
  // The border is 12 wide and ends with column 111, so 113 must be untouched.
  EXPECT_TRUE(near_color(pixel(113, 500), kBackground, 0));
}

TEST_F(Painter2DTest, BorderWiderThanItsRadiusStaysSolid) {
  ctx().painter().stroke_rounded_rect({100, 100, 200, 200}, 8, 30, kRed);
  // Both coordinates are less than 30 units inside the box, so the two sides of the border cover
  // this pixel. An inner curve would have left it open.
  EXPECT_TRUE(near_color(pixel(125, 125), kRed, 0));  // inner corner is square
  EXPECT_TRUE(near_color(pixel(129, 200), kRed, 0));
  EXPECT_TRUE(near_color(pixel(131, 200), kBackground, 0));
  // The outer corner is still rounded by the radius of 8, even though the border is wider than
  // that.
  EXPECT_TRUE(near_color(pixel(100, 100), kBackground, 0));
}

TEST_F(Painter2DTest, SoftShadowsFadeSmoothlyAcrossTheEdgeAndSlices) {
  const Rgba8 shade{0, 0, 0, 200};
  ctx().painter().fill_rounded_shadow({100, 100, 300, 200}, 20, 16, shade);
  // Too small for nine slices, so this one goes through the texture made at its exact size.
  ctx().painter().fill_rounded_shadow({500, 100, 10, 10}, 4, 30, shade);  // smaller than its own blur
  const Rgba8 inside = pixel(250, 200);
  // Alpha 200 leaves 55/255 of the background, here only a few levels per channel.
  EXPECT_TRUE(near_color(inside, {2, 4, 7, 255}, 1));
  EXPECT_TRUE(near_color(pixel(91, 200), kBackground, 0));  // beyond the blur
  EXPECT_TRUE(near_color(pixel(250, 91), kBackground, 0));
  // Darkening towards the inside, across the stretched side and its corner tile alike.
  for (int row : {200, 125}) {
    // Starts above the highest channel value so that the first comparison passes. Row 200 crosses
    // the stretched side and row 125 the corner tile, which spans y 92 to 128.
    int previous = 256;
    for (int x = 92; x <= 108; ++x) {
      const int v = pixel(x, row).b;
      EXPECT_LE(v, previous) << x << "," << row;
      previous = v;
    }
  }
  // The fade is centred on the rectangle's edge, so the value there must be clearly apart from
  // both the inside and the background.
  const int edge = pixel(100, 200).b;
  EXPECT_GT(edge, inside.b + 5);
  EXPECT_LT(edge, kBackground.b - 5);
  // The corner tile and the stretched edge agree where they meet (c = 20 + 2 * 8 = 36).
  EXPECT_TRUE(near_color(pixel(92 + 35, 100), pixel(92 + 36, 100), 1));
  EXPECT_TRUE(near_color(pixel(100, 92 + 35), pixel(100, 92 + 36), 1));
  EXPECT_LT(pixel(505, 105).b, kBackground.b);
}

TEST_F(Painter2DTest, CirclesLinesAndPolygonsCoverTheirShape) {
  Painter2D& p = ctx().painter();
  p.fill_circle({200, 200}, 50, kRed);
  p.draw_line({100, 400}, {600, 400}, 10, kRed);
  const glm::vec2 triangle[3] = {{100, 700}, {300, 700}, {200, 500}};
  p.fill_convex_polygon(triangle, kRed);
  struct Probe {
    int x, y;
    bool inside;
  };
  // The circle ends at y 150, the line spans y 395 to 405 and stops flat at x 600, and the
  // triangle is only 60 wide at y 560. Probes keep off the one-unit rim, where the colour is a
  // blend.
  for (const Probe& probe :
       {Probe{200, 200, true}, Probe{200, 152, true}, Probe{200, 146, false}, Probe{166, 166, true},
        Probe{160, 160, false}, Probe{350, 396, true}, Probe{350, 403, true}, Probe{350, 393, false},
        Probe{350, 406, false}, Probe{605, 400, false}, Probe{200, 690, true}, Probe{200, 520, true},
        Probe{140, 560, false}, Probe{200, 705, false}}) {
    const Rgba8 c = pixel(probe.x, probe.y);
    // The comparison is exact, so an outside probe only has to differ from the fill; it need not
    // equal the background.
    EXPECT_EQ(c == kRed, probe.inside) << probe.x << "," << probe.y << " r=" << int(c.r);
  }
}

TEST_F(Painter2DTest, HugeCirclesAreDrawnWithoutAHugeTexture) {
  const std::size_t before = ctx().painter().cached_shapes();
  ctx().painter().fill_circle({360, 2000}, 1500, kRed);
  // A diameter of 3000 is over the texture limit, so the circle goes through the polygon path and
  // the cache must not grow.
  EXPECT_EQ(ctx().painter().cached_shapes(), before);
  EXPECT_TRUE(near_color(pixel(360, 1200), kRed, 0));
  EXPECT_TRUE(near_color(pixel(360, 600), kRed, 0));
  EXPECT_TRUE(near_color(pixel(360, 400), kBackground, 0));
  // The top of the circle is at y = 500.
  EXPECT_TRUE(near_color(pixel(360, 497), kBackground, 0));
  // Probing 3 units on either side of the top keeps clear of the rim and still catches a badly
  // flattened curve.
  EXPECT_TRUE(near_color(pixel(360, 503), kRed, 0));
}

TEST_F(Painter2DTest, TrianglesInterpolateTheirVertexColours) {
  const ColoredVertex tri[3] = {
      {{100, 100}, {255, 0, 0, 255}}, {{500, 100}, {0, 255, 0, 255}}, {{100, 500}, {0, 0, 255, 255}}};
  ctx().painter().fill_triangles(tri);
  // Close to a corner its own vertex has about 95% of the weight, so its channel is near 242 and
  // the bound of 200 leaves room for rounding.
  const Rgba8 near_red = pixel(110, 110);
  const Rgba8 near_green = pixel(480, 105);
  const Rgba8 near_blue = pixel(105, 480);
  EXPECT_GT(near_red.r, 200);
  EXPECT_GT(near_green.g, 200);
  EXPECT_GT(near_blue.b, 200);
  // The long side runs along x + y = 600, so this point is outside the triangle.
  EXPECT_TRUE(near_color(pixel(400, 400), kBackground, 0));
}

TEST_F(Painter2DTest, SpritesKeepTheirColourTintAndRotation) {
  TextureLibrary& lib = ctx().textures();
  const TexturePtr disc = lib.circle(64);
  TextureDraw tinted;
  tinted.tint = {40, 200, 90, 255};
  ctx().painter().draw_texture(*disc, {100, 100, 64, 64}, tinted);
  EXPECT_TRUE(near_color(pixel(132, 132), tinted.tint, 1));
  EXPECT_TRUE(near_color(pixel(101, 101), kBackground, 0));

  // A bar across the top half of a texture; rotated 90 degrees clockwise it lies on the right.
  const TexturePtr bar = lib.get_or_make("test:top-bar", 40, 40, [](RgbaImage& img) {
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 40; ++x) img.set(x, y, kRed);
  });
  TextureDraw turned;
  turned.rotation_degrees = 90.0f;
  ctx().painter().draw_texture(*bar, {300, 300, 40, 40}, turned);
  // The right half of the destination is x 320 to 340. A turn the other way would put the bar on
  // the left and swap both results.
  EXPECT_TRUE(near_color(pixel(335, 320), kRed, 0));
  EXPECT_TRUE(near_color(pixel(305, 320), kBackground, 0));

  // Half transparent through the tint's alpha.
  TextureDraw faded;
  faded.tint = Rgba8::white().with_alpha(128);
  ctx().painter().draw_texture(*disc, {500, 100, 64, 64}, faded);
  EXPECT_TRUE(near_color(pixel(532, 132), {133, 138, 143, 255}, 2));
}

TEST_F(Painter2DTest, ManyTintsOfOneSpriteEachKeepTheirColour) {
  const TexturePtr disc = ctx().textures().circle(20);
  // More tints than a texture keeps copies of, drawn twice so evicted ones are made again.
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < 12; ++i) {
      TextureDraw how;
      // The channels stay in range for all twelve tints: red runs from 0 to 220 and green from 255
      // down to 35.
      how.tint = {static_cast<std::uint8_t>(20 * i), static_cast<std::uint8_t>(255 - 20 * i), 128, 255};
      const float x = 20.0f + 30.0f * static_cast<float>(i);
      ctx().painter().draw_texture(*disc, {x, 600, 20, 20}, how);
      // Read straight after its own draw, so a copy mixed up with another tint is caught at the
      // sprite that used it.
      EXPECT_TRUE(near_color(pixel(static_cast<int>(x) + 10, 610), how.tint, 1)) << i;
    }
  }
}

TEST_F(Painter2DTest, RotatedSpritesLookTheSameFromTheKeptCopy) {
  // The first draw rotates through SDL, the second blits a kept turned copy: same picture.
  const TexturePtr star = ctx().textures().star(60, 5, {250, 200, 60, 255});
  for (float degrees : {17.0f, 90.0f, -135.5f}) {
    TextureDraw how;
    how.rotation_degrees = degrees;
    how.tint = {200, 255, 255, 255};
    RgbaImage frames[2];
    for (RgbaImage& frame : frames) {
      // Clearing between the two draws keeps the first picture from showing through the second.
      ctx().begin_frame(kBackground);
      ctx().painter().draw_texture(*star, {200, 200, 80, 70}, how);
      frame = ctx().read_pixels();
    }
    // Same placement and coverage; edge texels may differ a little (different filters).
    struct Ink {
      int count = 0, x0 = 9999, y0 = 9999, x1 = -1, y1 = -1;
    } ink[2];
    for (int f = 0; f < 2; ++f) {
      // The 80 by 70 sprite is centred at 240, 235 and its corners reach about 53 units at any
      // angle, so this window holds all of it.
      for (int y = 150; y < 320; ++y) {
        for (int x = 150; x < 330; ++x) {
          // The tinted star has a red of about 196 and the background is far lower, so 100 splits
          // drawn texels from empty ones near half coverage.
          if (frames[f].at(x, y).r > 100) {
            ink[f].count++;
            ink[f].x0 = std::min(ink[f].x0, x);
            ink[f].y0 = std::min(ink[f].y0, y);
            ink[f].x1 = std::max(ink[f].x1, x);
            ink[f].y1 = std::max(ink[f].y1, y);
          }
        }
      }
    }
    // Two blank frames would agree with each other, so the first must be shown to hold a picture.
    // The counts may then differ by 5%.
    EXPECT_GT(ink[0].count, 1000) << degrees;
    EXPECT_NEAR(ink[1].count, ink[0].count, ink[0].count / 20) << degrees;
    EXPECT_NEAR(ink[1].x0, ink[0].x0, 1) << degrees;
    EXPECT_NEAR(ink[1].x1, ink[0].x1, 1) << degrees;
    EXPECT_NEAR(ink[1].y0, ink[0].y0, 1) << degrees;
    EXPECT_NEAR(ink[1].y1, ink[0].y1, 1) << degrees;
    EXPECT_TRUE(near_color(frames[1].at(240, 235), frames[0].at(240, 235), 12)) << degrees;
  }
}

TEST_F(Painter2DTest, ShapeTexturesAreCachedWithinTheirBound) {
  Painter2D& p = ctx().painter();
  const std::size_t before = p.cached_shapes();
  p.fill_rounded_rect({0, 0, 100, 100}, 20, kRed);
  p.fill_rounded_rect({200, 0, 100, 100}, 20, kRed.with_alpha(100));  // same RGB: same texture
  // Zero or one new entry is accepted, as the disc may already be in the cache.
  EXPECT_LE(p.cached_shapes(), before + 1);
  // Half-unit steps in the radius give widths 1 to 399 at height 4: 399 different keys, more than
  // the 256 that may stay.
  for (int r = 1; r < 400; ++r) {
    p.fill_ellipse({300, 600}, {static_cast<float>(r) * 0.5f, 2.0f}, kRed);
  }
  EXPECT_LE(p.cached_shapes(), 256u);
}

TEST_F(Painter2DTest, ClipRectanglesNestAndPop) {
  ctx().push_clip({100, 100, 200, 200});
  ctx().push_clip({150, 0, 400, 400});  // intersects to 150..300 x 100..300
  ctx().painter().fill_rect({0, 0, 720, 1280}, kRed);
  EXPECT_TRUE(near_color(pixel(200, 200), kRed, 0));
  // Inside the first clip but left of the second, so it shows that the two are intersected and the
  // newer one does not simply replace the older.
  EXPECT_TRUE(near_color(pixel(120, 200), kBackground, 0));
  EXPECT_TRUE(near_color(pixel(200, 320), kBackground, 0));
  ctx().pop_clip();
  ctx().painter().fill_rect({0, 0, 720, 1280}, {0, 0, 255, 255});
  // The first clip is in force again after one pop: this pixel takes the blue, while 50, 50 stays
  // hidden.
  EXPECT_EQ(pixel(120, 200).b, 255);
  EXPECT_TRUE(near_color(pixel(50, 50), kBackground, 0));
  ctx().pop_clip();
  ctx().push_clip({1000, 1000, 10, 10});  // wholly off the canvas: hides everything
  ctx().painter().fill_rect({0, 0, 720, 1280}, {0, 255, 0, 255});
  ctx().pop_clip();
  EXPECT_TRUE(near_color(pixel(50, 50), kBackground, 0));
  // Pushes and pops must balance, or the next drawing would still be clipped.
  EXPECT_EQ(ctx().clip_depth(), 0u);
}

TEST_F(Painter2DTest, DegenerateInputDrawsNothing) {
  Painter2D& p = ctx().painter();
  p.fill_rounded_rect({100, 100, 0, 50}, 10, kRed);
  // A negative width has to be rejected like an empty one, not drawn mirrored.
  p.fill_rounded_rect({100, 100, -40, 50}, 10, kRed);
  p.stroke_rounded_rect({100, 100, 50, 50}, 10, 0, kRed);
  p.fill_circle({100, 100}, 0, kRed);
  p.draw_line({100, 100}, {100, 100}, 5, kRed);
  // Three distinct points pass the count check, so it is the zero area that stops this one.
  const glm::vec2 collinear[3] = {{0, 0}, {50, 50}, {100, 100}};
  p.fill_convex_polygon(collinear, kRed);
  p.fill_convex_polygon(std::span<const glm::vec2>(collinear, 2), kRed);
  const ColoredVertex two[2] = {{{0, 0}, kRed}, {{10, 10}, kRed}};
  // Two vertices round down to no triangle at all.
  p.fill_triangles(two);
  // One read covers all the calls above, since they aim at the top left 200 by 200 units. The
  // assertion stops at the first stray pixel instead of reporting thousands.
  const RgbaImage frame = ctx().read_pixels();
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 200; ++x) ASSERT_TRUE(near_color(frame.at(x, y), kBackground, 0)) << x << "," << y;
}

}  // namespace
}  // namespace qb::platform
