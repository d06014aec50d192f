#include "platform/ui/LineBreak.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qb::platform {
namespace {

// Ten units per character (UTF-8 sequences count as one character).
float measure(std::string_view s) {
  int chars = 0;
  for (std::size_t i = 0; i < s.size(); i += utf8_char_length(s, i)) ++chars;
  return static_cast<float>(chars * 10);
}

std::vector<std::string> lines_of(std::string_view text, float width) {
  std::vector<std::string> out;
  for (const TextLayoutLine& line : layout_lines(text, width, measure)) {
    EXPECT_EQ(line.width, measure(line.text)) << line.text;
    out.emplace_back(line.text);
  }
  return out;
}

using Lines = std::vector<std::string>;

TEST(LineBreak, BreaksAtNewlinesAndWrapsBetweenWords) {
  struct Case {
    const char* text;
    float width;
    Lines expected;
  };
  const Case cases[] = {
      {"", 0, {""}},
      {"one line", 0, {"one line"}},
      {"a\n\nb", 0, {"a", "", "b"}},
      {"trailing\n", 0, {"trailing", ""}},
      {"dos\r\nline", 0, {"dos", "line"}},
      {"hello world", 60, {"hello", "world"}},
      {"hello world", 110, {"hello world"}},
      {"  spaced   out  words ", 90, {"spaced", "out", "words"}},
      {"a b c d e f", 30, {"a b", "c d", "e f"}},
      {"first\nsecond third", 70, {"first", "second", "third"}},
      {"abcdefghij", 40, {"abcd", "efgh", "ij"}},  // a word wider than the line is split
      {"go abcdefgh end", 40, {"go", "abcd", "efgh", "end"}},
      {"x", 5, {"x"}},  // at least one character per line
  };
  for (const Case& c : cases) {
    EXPECT_EQ(lines_of(c.text, c.width), c.expected) << '"' << c.text << "\" at " << c.width;
  }
}

TEST(LineBreak, NeverSplitsInsideAUtf8Character) {
  // "ééé" (two bytes each) in lines of two characters.
  EXPECT_EQ(lines_of("\xc3\xa9\xc3\xa9\xc3\xa9", 20), (Lines{"\xc3\xa9\xc3\xa9", "\xc3\xa9"}));
  EXPECT_EQ(utf8_char_length("\xe2\x82\xac", 0), 3u);
  EXPECT_EQ(utf8_char_length("\xf0\x9f\x8e\x88", 0), 4u);
  // Malformed: a truncated sequence or a stray continuation byte counts as one byte.
  EXPECT_EQ(utf8_char_length("\xe2\x82", 0), 1u);
  EXPECT_EQ(utf8_char_length("\x82", 0), 1u);
  EXPECT_EQ(utf8_char_length("\xc3"
                             "a",
                             0),
            1u);
}

}  // namespace
}  // namespace qb::platform
