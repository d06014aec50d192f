/*
 * Checks text drawing by its results: some tests draw into a headless frame, read the pixels back
 * and search them for the ink colour, others compare measurements, cache counts and texture
 * pointers. Most go through the fixture's context; the eviction and unreadable-font tests create
 * their own with special parameters. The last two tests cover how fonts are found and how a bad
 * font path is reported.
 */
#include "platform/render/TextRenderer.h"

#include "platform/render/FontLocator.h"
#include "platform/render/RenderTestFixture.h"

namespace qb::platform {
namespace {

// The bounding box of pixels close to `ink` in the frame; w = 0 when none.
struct Ink {
  // Stays 0 when nothing matched, so tests look at this before trusting the box.
  int count = 0;
  // Starts inside out, so the first matching pixel sets all four sides.
  int x0 = 1 << 20, y0 = 1 << 20, x1 = -1, y1 = -1;
};

// The right and bottom edges are exclusive, while x1 and y1 in the result are the last matching
// pixels.
Ink find_ink(const RgbaImage& frame, Rgba8 ink, const Rect& area) {
  Ink out;
  for (int y = static_cast<int>(area.y); y < static_cast<int>(area.bottom()); ++y) {
    for (int x = static_cast<int>(area.x); x < static_cast<int>(area.right()); ++x) {
      const Rgba8 c = frame.at(x, y);
      // Accepts differences up to 39 per channel, so a red of 250 matches from 211 up. Faint
      // anti-aliased edges are not counted, and the box can be slightly tighter than the glyphs.
      if (std::abs(c.r - ink.r) < 40 && std::abs(c.g - ink.g) < 40 && std::abs(c.b - ink.b) < 40) {
        ++out.count;
        out.x0 = std::min(out.x0, x);
        out.y0 = std::min(out.y0, y);
        out.x1 = std::max(out.x1, x);
        out.y1 = std::max(out.y1, y);
      }
    }
  }
  return out;
}

// Has to differ from the background by 40 or more in some channel, or find_ink() would count the
// background too.
constexpr Rgba8 kInk{250, 230, 120, 255};

class TextRendererTest : public HeadlessTest {
 protected:
  TextRenderer& text() { return ctx().text(); }
  // Leaves the other settings at their defaults: regular weight, wrapping on, no shrinking.
  TextDrawStyle style(int size, TextHAlign h = TextHAlign::Center, TextVAlign v = TextVAlign::Middle) {
    TextDrawStyle s;
    s.size = size;
    s.color = kInk;
    s.align = h;
    s.valign = v;
    return s;
  }
};

TEST_F(TextRendererTest, TextInkStaysInsideItsBox) {
  const Rect box{100, 300, 400, 120};
  text().draw("Hello, party!", box, style(40));
  const RgbaImage frame = ctx().read_pixels();
  const Ink inside = find_ink(frame, kInk, box);
  EXPECT_GT(inside.count, 300);
  // Equal counts over the whole canvas and the box mean that no ink landed outside.
  const Ink everywhere = find_ink(frame, kInk, ctx().bounds());
  EXPECT_EQ(everywhere.count, inside.count);
  // Centred both ways.
  EXPECT_NEAR((inside.x0 + inside.x1) / 2.0, box.center().x, 6.0);
  // Looser than the horizontal check, since the block is centred by font height, which includes
  // room above and below that these letters may not fill.
  EXPECT_NEAR((inside.y0 + inside.y1) / 2.0, box.center().y, 10.0);
}

TEST_F(TextRendererTest, AlignmentPlacesTheBlockInTheBox) {
  struct Case {
    TextHAlign h;
    TextVAlign v;
  };
  const Rect box{60, 200, 600, 400};
  for (const Case c : {Case{TextHAlign::Left, TextVAlign::Top}, Case{TextHAlign::Right, TextVAlign::Bottom},
                       Case{TextHAlign::Center, TextVAlign::Middle}}) {
    // The search below covers the whole canvas, so ink from the previous case must be gone.
    ctx().begin_frame(kBackground);
    const Rect drawn = text().draw("Align me", box, style(36, c.h, c.v));
    const Ink ink = find_ink(ctx().read_pixels(), kInk, ctx().bounds());
    ASSERT_GT(ink.count, 0);
    // The returned rectangle is exact up to rounding to whole units, hence 0.5. Ink gets more
    // slack, as glyphs don't fill their block to the edge.
    if (c.h == TextHAlign::Left) {
      EXPECT_NEAR(ink.x0, box.x, 6);
      EXPECT_NEAR(drawn.y, box.y, 0.5);
      EXPECT_LT(ink.y0, box.y + 15);
    } else if (c.h == TextHAlign::Right) {
      EXPECT_NEAR(ink.x1, box.right(), 6);
      EXPECT_NEAR(drawn.bottom(), box.bottom(), 0.5);
      EXPECT_GT(ink.y1, box.bottom() - 20);
    } else {
      EXPECT_NEAR(drawn.center().x, box.center().x, 1.0);
      EXPECT_NEAR(drawn.center().y, box.center().y, 1.0);
    }
  }
}

TEST_F(TextRendererTest, LineBreaksAndWrappingMakeTallerBlocks) {
  const glm::vec2 one = text().measure("Round one", 32);
  const glm::vec2 two = text().measure("Round\none", 32);
  // The second line adds one line skip to a font height, so the ratio depends on the font and is
  // only bounded from below.
  EXPECT_GT(two.y, one.y * 1.6f);
  EXPECT_LT(two.x, one.x);
  const glm::vec2 wide =
      text().measure("the quick brown fox jumps over the lazy dog", 32, FontWeight::Regular, 2000);
  const glm::vec2 narrow =
      text().measure("the quick brown fox jumps over the lazy dog", 32, FontWeight::Regular, 200);
  EXPECT_NEAR(wide.y, one.y, 0.5f);
  EXPECT_GE(narrow.y, one.y * 3.0f);
  EXPECT_LE(narrow.x, 200.0f);
  EXPECT_GT(text().measure("Bold", 32, FontWeight::Bold).x, text().measure("Bold", 32).x);
  // Two lines have one gap between them, so doubling the spacing adds exactly one line skip, give
  // or take rounding.
  const glm::vec2 spaced = text().measure("Round\none", 32, FontWeight::Regular, 0.0f, 2.0f);
  EXPECT_NEAR(spaced.y - two.y, static_cast<float>(text().line_height(32)), 1.0f);

  // Drawn, the two lines of ink stack vertically inside the box.
  const Rect box{100, 100, 500, 300};
  text().draw("First line\nSecond line", box, style(40));
  const Ink ink = find_ink(ctx().read_pixels(), kInk, box);
  // More than a single line at size 40 would cover.
  EXPECT_GT(ink.y1 - ink.y0, 70);
}

TEST_F(TextRendererTest, ShrinkToFitPicksTheLargestSizeThatFits) {
  TextDrawStyle s = style(120);
  s.shrink_to_fit = true;
  s.min_size = 12;
  const Rect small{0, 0, 300, 80};
  const int fitted = text().fitted_size("Congratulations, winner!", small, s);
  EXPECT_LT(fitted, 120);
  EXPECT_GE(fitted, 12);
  // Wraps at the box width, as fitted_size() does when wrap is on; otherwise the two would measure
  // different layouts.
  const glm::vec2 at_fit = text().measure("Congratulations, winner!", fitted, FontWeight::Regular, small.w);
  EXPECT_LE(at_fit.x, small.w);
  EXPECT_LE(at_fit.y, small.h);
  const glm::vec2 one_more =
      text().measure("Congratulations, winner!", fitted + 1, FontWeight::Regular, small.w);
  // One size up must overflow in at least one direction, which proves the result is the largest
  // and not merely one that fits.
  EXPECT_TRUE(one_more.x > small.w || one_more.y > small.h);
  // Short text keeps the largest size; text that cannot fit at all gets the minimum.
  EXPECT_EQ(text().fitted_size("Hi", {0, 0, 600, 400}, s), 120);
  EXPECT_EQ(text().fitted_size("Far too much text for this", {0, 0, 20, 10}, s), 12);
}

TEST_F(TextRendererTest, RedrawingUnchangedTextReusesTheCachedTexture) {
  const Rect box{0, 0, 400, 100};
  text().draw("Score: 12", box, style(40));
  const std::size_t after_first = text().cached_textures();
  // The arguments mirror what draw() passes on for this box: wrap width 400, centred, spacing 1.
  // Both therefore reach the same entry, and the count check below would show an extra one.
  const TexturePtr first = text().render("Score: 12", 40, FontWeight::Regular, kInk, 400, TextHAlign::Center);
  for (int i = 0; i < 5; ++i) {
    text().draw("Score: 12", box, style(40));
  }
  EXPECT_EQ(text().cached_textures(), after_first);
  // Compares pointers. Holding `first` keeps that texture alive, so a new one cannot match by
  // reusing its address.
  EXPECT_EQ(text().render("Score: 12", 40, FontWeight::Regular, kInk, 400, TextHAlign::Center), first);
  // A fade changes only the alpha: still the same texture. Another colour is another entry.
  TextDrawStyle faded = style(40);
  faded.color.a = 90;
  text().draw("Score: 12", box, faded);
  EXPECT_EQ(text().cached_textures(), after_first);
  TextDrawStyle red = style(40);
  red.color = {255, 0, 0, 255};
  text().draw("Score: 12", box, red);
  // One more entry for the new RGB value; the faded draw added none.
  EXPECT_EQ(text().cached_textures(), after_first + 1);
}

TEST(TextRendererCache, EvictsLeastRecentlyUsedBlocks) {
  std::string error;
  RenderContextParams params;
  // Small enough for the ten lines below to overflow it.
  params.text_cache_entries = 4;
  auto ctx = RenderContext::create(params, error);
  ASSERT_NE(ctx, nullptr) << error;
  ctx->begin_frame();
  TextRenderer& text = ctx->text();
  const TexturePtr kept = text.render("keep", 30, FontWeight::Regular, Rgba8::white());
  for (int i = 0; i < 10; ++i) {
    text.render("line " + std::to_string(i), 30, FontWeight::Regular, Rgba8::white());
    text.render("keep", 30, FontWeight::Regular, Rgba8::white());  // recently used: survives
  }
  // After the loop the four entries are "keep" and the last three lines, 7 to 9.
  EXPECT_EQ(text.cached_textures(), 4u);
  // `kept` still owns the first texture, so equality shows the entry was never evicted and
  // rendered again.
  EXPECT_EQ(text.render("keep", 30, FontWeight::Regular, Rgba8::white()), kept);
}

TEST_F(TextRendererTest, EmptyAndOddInputIsHarmless) {
  EXPECT_EQ(text().draw("", {0, 0, 100, 100}, style(30)).w, 0.0f);
  EXPECT_EQ(text().render("", 30, FontWeight::Regular, kInk), nullptr);
  EXPECT_EQ(text().measure("", 30), glm::vec2(0.0f));
  // Malformed UTF-8, absurd sizes and a zero-width box still draw without trouble.
  text().draw("bad \xff\xfe utf8 \xe2\x82", {0, 0, 300, 100}, style(30));
  // Sizes are clamped to 1..512, so this one draws at 512 and the next at 1.
  text().draw("huge", {0, 0, 300, 100}, style(100000));
  text().draw("tiny", {0, 0, 300, 100}, style(-5));
  // draw() raises the wrap width from 0 to 1, so this takes the wrapping path with almost no room.
  text().draw("no room to wrap at all", {0, 0, 0, 0}, style(30));
  // Two breaks make three empty lines, which must still count towards the height.
  EXPECT_GT(text().measure("\n\n", 30).y, text().measure("x", 30).y * 2.5f);
}

// Fontconfig answers a request for a missing family with its closest match, so the lookup has to
// notice the substitution and report it. The first part needs the DejaVu fonts installed.
TEST(FontLocator, FindsDejaVuAndRejectsAFamilyFontconfigWouldSubstitute) {
  FontFiles files;
  std::string error;
  ASSERT_TRUE(FontLocator::find_default(files, error)) << error;
  EXPECT_NE(files.regular.find("DejaVuSans"), std::string::npos);
  EXPECT_NE(files.bold.find("Bold"), std::string::npos);

  // Cleared before each lookup so that an earlier message cannot satisfy the check.
  error.clear();
  EXPECT_TRUE(FontLocator::find("Qb Missing Family", false, error).empty());
  EXPECT_NE(error.find("'Qb Missing Family' is not installed"), std::string::npos);
  error.clear();
  // The second argument must turn up in the message, next to the failed result.
  EXPECT_FALSE(FontLocator::find_faces("Qb Missing Family", "fonts-qb-missing", files, error));
  EXPECT_NE(error.find("fonts-qb-missing"), std::string::npos);
}

// Creation must fail as a whole, with the path in the message so the reader knows which file to
// look at.
TEST(RenderContextFonts, AnUnreadableFontFileIsAClearError) {
  std::string error;
  RenderContextParams params;
  params.font_regular = "/nonexistent/font.ttf";
  EXPECT_EQ(RenderContext::create(params, error), nullptr);
  EXPECT_NE(error.find("/nonexistent/font.ttf"), std::string::npos);
}

}  // namespace
}  // namespace qb::platform
