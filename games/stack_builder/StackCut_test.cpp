// The stacking rule and the palette, without a scene.
#include "games/stack_builder/StackCut.h"

#include <gtest/gtest.h>

#include <vector>

namespace qb::games::stack_builder {
namespace {

// Each case gives a top block, a moving block, the swing axis and the run before the drop, then
// the expected outcome. They cover both axes, both sides of the overhang, the edges of the
// tolerance and of a miss, and the bonus with its cap.
TEST(StackRule, DropsCutTheOverhangOnTheSwingAxisOrSnapWithinTheTolerance) {
  struct Case {
    const char* what;
    Footprint top, moving;
    bool along_x;
    int run;  // perfect drops in a row before this one
    bool placed, perfect, cut;
    Footprint block, piece;
    int run_after;
  };
  // The unit block at the origin, the size the first block of a game has.
  const Footprint full{0, 0, 1, 1};
  // The touching case shows the arithmetic: the top ends at 0.25 and the moving block spans 0.25
  // to 0.75, so 0 is kept at 0.25 and the whole 0.5 falls, centred at 0.5. In the last case a run
  // of 15 becomes 16, which still counts as a bonus because the rule asks for 8 or more.
  const Case cases[] = {
      {"dead centre", full, {0, 0, 1, 1}, false, 0, true, true, false, {0, 0, 1, 1}, {}, 1},
      {"a loss under 0.05 is perfect and snaps",
       full,
       {0, 0.049f, 1, 1},
       false,
       2,
       true,
       true,
       false,
       {0, 0, 1, 1},
       {},
       3},
      {"0.06 over on +z is cut",
       full,
       {0, 0.06f, 1, 1},
       false,
       5,
       true,
       false,
       true,
       {0, 0.03f, 1, 0.94f},
       {0, 0.53f, 1, 0.06f},
       0},
      {"0.3 over on -x is cut",
       full,
       {-0.3f, 0, 1, 1},
       true,
       0,
       true,
       false,
       true,
       {-0.15f, 0, 0.7f, 1},
       {-0.65f, 0, 0.3f, 1},
       0},
      {"a narrower top on x",
       {0.2f, 0.1f, 0.6f, 0.8f},
       {0.4f, 0.1f, 0.6f, 0.8f},
       true,
       0,
       true,
       false,
       true,
       {0.3f, 0.1f, 0.4f, 0.8f},
       {0.6f, 0.1f, 0.2f, 0.8f},
       0},
      {"touching edges: a size of exactly 0 lands",
       {0, 0, 0.5f, 1},
       {0.5f, 0, 0.5f, 1},
       true,
       0,
       true,
       false,
       true,
       {0.25f, 0, 0, 1},
       {0.5f, 0, 0.5f, 1},
       0},
      {"clear of the stack: a miss", full, {1.2f, 0, 1, 1}, true, 4, false, false, false, {}, {}, 0},
      {"the eighth perfect drop widens on the swing axis",
       {0, 0, 0.6f, 0.5f},
       {0.01f, 0, 0.6f, 0.5f},
       true,
       7,
       true,
       true,
       false,
       {0, 0, 0.7f, 0.5f},
       {},
       0},
      {"no block grows beyond 1", full, {0, 0, 1, 1}, false, 7, true, true, false, {0, 0, 1, 1}, {}, 0},
      {"growth stops at 1",
       {0, 0, 1, 0.95f},
       {0, 0, 1, 0.95f},
       false,
       15,
       true,
       true,
       false,
       {0, 0, 1, 1},
       {},
       0},
  };
  for (const Case& c : cases) {
    // Names the case in a failure message, since all cases share the same checks.
    SCOPED_TRACE(c.what);
    const Drop d = StackRule::drop(c.top, c.moving, c.along_x, c.run);
    EXPECT_EQ(d.placed, c.placed);
    EXPECT_EQ(d.perfect, c.perfect);
    EXPECT_EQ(d.cut, c.cut);
    EXPECT_EQ(d.perfect_count, c.run_after);
    // A miss leaves the block and the piece at their defaults, so there is nothing to compare.
    if (!c.placed) continue;
    EXPECT_NEAR(d.block.x, c.block.x, 1e-5f);
    EXPECT_NEAR(d.block.z, c.block.z, 1e-5f);
    EXPECT_NEAR(d.block.width, c.block.width, 1e-5f);
    EXPECT_NEAR(d.block.depth, c.block.depth, 1e-5f);
    // The piece has meaning only when something was cut.
    if (!c.cut) continue;
    EXPECT_NEAR(d.piece.x, c.piece.x, 1e-5f);
    EXPECT_NEAR(d.piece.z, c.piece.z, 1e-5f);
    EXPECT_NEAR(d.piece.width, c.piece.width, 1e-5f);
    EXPECT_NEAR(d.piece.depth, c.piece.depth, 1e-5f);
  }
}

// Walks the palette through one full cycle and checks every shade, including the points where one
// colour hands over to the next.
TEST(StackPalette, ColoursFadeFourShadesAndCycleTheFirstSixNeverWhite) {
  EXPECT_EQ(StackPalette::next(5), 0) << "the wrap is after 5";
  EXPECT_EQ(StackPalette::next(6), 0) << "white is only the starting index";
  // Starts as StartGame does: from index 6 on to 0, full red, which is faded before the first
  // shade is recorded.
  int index = 6;
  index = StackPalette::next(index);
  platform::Color c = StackPalette::colour(index);
  std::vector<platform::Color> seen;
  // One cycle is 26 fades: red, green, blue and magenta give 4 shades each, yellow and cyan 5.
  for (int i = 0; i < 26; ++i) {
    StackPalette::fade(c, index);
    seen.push_back(c);
  }
  // Yellow and cyan have the extra shade because they take over when blue, the last component,
  // runs out, so they are first seen at full strength. The others take over earlier in the loop
  // and lose 0.1 at once, except red at the close of the cycle, which has no green or blue to
  // lower.
  const std::vector<platform::Color> expected = {
      {0.9f, 0, 0},    {0.8f, 0, 0},    {0.7f, 0, 0},    {0.6f, 0, 0},    {0, 0.9f, 0},    {0, 0.8f, 0},
      {0, 0.7f, 0},    {0, 0.6f, 0},    {0, 0, 0.9f},    {0, 0, 0.8f},    {0, 0, 0.7f},    {0, 0, 0.6f},
      {1, 1, 0},       {0.9f, 0.9f, 0}, {0.8f, 0.8f, 0}, {0.7f, 0.7f, 0}, {0.6f, 0.6f, 0}, {1, 0, 0.9f},
      {0.9f, 0, 0.8f}, {0.8f, 0, 0.7f}, {0.7f, 0, 0.6f}, {0, 1, 1},       {0, 0.9f, 0.9f}, {0, 0.8f, 0.8f},
      {0, 0.7f, 0.7f}, {0, 0.6f, 0.6f}};
  // Stops the test on a size mismatch, as the loop below indexes both lists.
  ASSERT_EQ(seen.size(), expected.size());
  for (size_t i = 0; i < seen.size(); ++i) {
    SCOPED_TRACE(i);
    // Looser than exact equality because repeated subtraction of 0.1 gathers rounding errors.
    EXPECT_NEAR(seen[i].r, expected[i].r, 1e-4f);
    EXPECT_NEAR(seen[i].g, expected[i].g, 1e-4f);
    EXPECT_NEAR(seen[i].b, expected[i].b, 1e-4f);
  }
  // The 27th fade closes the cycle: cyan's green runs out and index 5 wraps to 0.
  StackPalette::fade(c, index);
  EXPECT_NEAR(c.r, 1.0f, 1e-4f) << "back to red at full strength";
  EXPECT_EQ(index, 0);
}

}  // namespace
}  // namespace qb::games::stack_builder
