/*
 * Checks the UTF-8 helpers on hand-written bytes: a table of good and malformed sequences for the
 * decoder, then mixed strings for the functions built on it.
 */
#include "platform/input/Utf8.h"

#include <gtest/gtest.h>

namespace qb::platform {
namespace {

TEST(Utf8, SequenceValidity) {
  struct Case {
    std::string bytes;
    size_t length;
  };
  const Case cases[] = {
      {"a", 1},
      {"\xC3\xA9", 2},              // é
      {"\xE2\x82\xAC", 3},          // €
      {"\xF0\x9F\x8E\x88", 4},      // balloon emoji
      {"\x80", 0},                  // stray continuation
      {"\xC3", 0},                  // truncated
      {"\xC0\xAF", 0},              // overlong '/'
      {"\xED\xA0\x80", 0},          // surrogate
      {"\xF4\x90\x80\x80", 0},      // beyond U+10FFFF
      {"\xFF", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(utf8::sequence_length(c.bytes, 0), c.length) << c.bytes;
}

TEST(Utf8, SanitizeLengthAndTruncate) {
  // FF and 80 start no sequence, and 01, 7F and the newline are control characters; the space
  // stays.
  EXPECT_EQ(utf8::sanitize("ok\xFF\x80 \x01\x7F\n\xC3\xA9"), "ok \xC3\xA9");
  // Four code points in 1 + 2 + 4 + 1 = 8 bytes, so code point 2 starts at byte 3.
  const std::string s = "h\xC3\xA9\xF0\x9F\x8E\x88!";
  EXPECT_TRUE(utf8::is_valid(s));
  EXPECT_EQ(utf8::length(s), 4u);
  EXPECT_EQ(utf8::byte_offset(s, 2), 3u);
  EXPECT_EQ(utf8::byte_offset(s, 9), s.size());
  EXPECT_EQ(utf8::truncate(s, 3), "h\xC3\xA9\xF0\x9F\x8E\x88");
  EXPECT_EQ(utf8::truncate(s, 0), "");
}

}  // namespace
}  // namespace qb::platform
