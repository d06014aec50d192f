/*
 * Checks layout_text and estimate_text_width against results worked out by hand. Layout tests pass
 * half_em as the measure, so a line's width is its code point count times half the font size. make
 * supplies a Text with no GameObject, and lines_of reduces a layout to its strings for whole-list
 * comparison.
 */
#include "platform/ui/TextLayout.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/input/Utf8.h"
#include "platform/ui/Text.h"

namespace qb::platform {
namespace {

// Every code point is half an em wide.
float half_em(std::string_view s, float size, bool) { return static_cast<float>(utf8::length(s)) * size * 0.5f; }

// Texts are components: lay out an unattached one.
std::unique_ptr<Text> make(std::string s, float size = 20.0f) {
  auto t = std::make_unique<Text>();
  t->text = std::move(s);
  t->font_size = size;
  return t;
}

std::vector<std::string> lines_of(const TextLayout& l) {
  std::vector<std::string> out;
  for (const auto& line : l.lines) out.push_back(line.text);
  return out;
}

TEST(TextLayout, WrapsAtSpacesKeepsLineBreaksAndSplitsOverlongWords) {
  const Rect box{0, 0, 100, 500};  // 10 characters per line at size 20
  struct Case {
    const char* text;
    std::vector<std::string> want;
  };
  // "the quick" takes 90 units and adding " brown" would take 150, so it breaks there. The 25
  // letters split 10 + 10 + 5, an overlong word starts on a line of its own, and empty text still
  // gives one empty line.
  const Case cases[] = {
      {"short", {"short"}},
      {"the quick brown fox", {"the quick", "brown fox"}},
      {"one\ntwo\n\nthree", {"one", "two", "", "three"}},
      {"abcdefghijklmnopqrstuvwxy", {"abcdefghij", "klmnopqrst", "uvwxy"}},
      {"hi abcdefghijklm", {"hi", "abcdefghij", "klm"}},
      {"", {""}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(lines_of(layout_text(*make(c.text), box, half_em)), c.want) << c.text;
  }
  // Without wrapping, 19 characters need 190 units in a box 100 wide: still one line, but reported
  // as not fitting.
  auto no_wrap = make("the quick brown fox");
  no_wrap->wrap = false;
  const TextLayout l = layout_text(*no_wrap, box, half_em);
  EXPECT_EQ(l.lines.size(), 1u);
  EXPECT_FALSE(l.fits);
}

TEST(TextLayout, AlignsLinesInTheBox) {
  const Rect box{10, 20, 200, 300};
  auto owned = make("abcd\nab");
  Text& t = *owned;  // 40 and 20 wide, lines 24 high
  struct Case {
    HAlign h;
    VAlign v;
    Vec2 first;
    float second_x;
  };
  // Middle: the block is 48 high, so it starts at 20 + (300 - 48) / 2 = 146. Lines are centred one
  // by one: 10 + (200 - 40) / 2 = 90 and 10 + (200 - 20) / 2 = 100.
  const Case cases[] = {
      {HAlign::Left, VAlign::Top, {10, 20}, 10},
      {HAlign::Center, VAlign::Middle, {90, 146}, 100},
      {HAlign::Right, VAlign::Bottom, {170, 272}, 190},
  };
  for (const Case& c : cases) {
    t.h_align = c.h;
    t.v_align = c.v;
    const TextLayout l = layout_text(t, box, half_em);
    ASSERT_EQ(l.lines.size(), 2u);
    EXPECT_NEAR(l.lines[0].position.x, c.first.x, 1e-3f);
    EXPECT_NEAR(l.lines[0].position.y, c.first.y, 1e-3f);
    EXPECT_NEAR(l.lines[1].position.x, c.second_x, 1e-3f);
    EXPECT_NEAR(l.lines[1].position.y - l.lines[0].position.y, 24.0f, 1e-3f);
  }
  // 20 * 1.2 * 1.5 = 36.
  t.line_spacing = 1.5f;
  EXPECT_NEAR(layout_text(t, box, half_em).line_height, 36.0f, 1e-3f);
}

TEST(TextLayout, BestFitPicksTheLargestSizeThatFits) {
  auto owned = make("Player One wins");  // 15 characters
  Text& t = *owned;
  t.best_fit = true;
  t.min_size = 10;
  t.max_size = 100;
  t.wrap = false;
  // One line of 15 half-em characters in 300 wide: 40; the height allows 100 / 1.2 = 83.
  EXPECT_EQ(layout_text(t, {0, 0, 300, 100}, half_em).font_size, 40.0f);
  EXPECT_EQ(layout_text(t, {0, 0, 3000, 60}, half_em).font_size, 50.0f) << "height-bound";
  // Even at size 10 the line needs 150 by 12, more than the 30 by 10 box.
  const TextLayout tiny = layout_text(t, {0, 0, 30, 10}, half_em);
  EXPECT_EQ(tiny.font_size, 10.0f) << "never below the minimum";
  EXPECT_FALSE(tiny.fits);
}

TEST(TextLayout, EstimateCountsWideCharactersAsFullEms) {
  EXPECT_FLOAT_EQ(estimate_text_width("ab", 10, false), 11.0f);
  // Seven bytes but two code points, each counted as 10 wide.
  EXPECT_FLOAT_EQ(estimate_text_width("\xE6\x97\xA5\xF0\x9F\x8E\x88", 10, false), 20.0f);
  EXPECT_GT(estimate_text_width("ab", 10, true), estimate_text_width("ab", 10, false));
}

}  // namespace
}  // namespace qb::platform
