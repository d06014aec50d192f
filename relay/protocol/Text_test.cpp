/*
 * Checks the nickname, UTF-8 and room-name rules on hand-built byte strings, mostly at the edges
 * where a length limit or an encoding rule flips the result.
 */
#include "relay/protocol/Text.h"

#include <gtest/gtest.h>

#include "relay/protocol/Limits.h"

namespace qb::relay {
namespace {

TEST(Text, NicknamesAreSanitised) {
  struct Case {
    std::string raw;
    std::string expected;
  };
  const std::string a24(24, 'a');
  // Expected values assume a limit of 24 code points, so changing kMaxNicknameChars breaks them.
  // "\x85" stands apart from "Bo" because a hex escape would swallow the B as another digit. The
  // 30 NULs before "Z" exceed the limit, so removal must come before cutting.
  const std::vector<Case> cases = {
      {"Ann", "Ann"},
      {"  Ann  ", "Ann"},
      {"A\nn\tn\x7f", "Ann"},
      {"\xc2\x85" "Bo", "Bo"},                 // C1 control (NEL)
      {"B\xffo\xc3", "Bo"},                    // stray and truncated bytes
      {"\xc0\xaf" "x", "x"},                   // overlong '/'
      {"\xed\xa0\x80" "y", "y"},               // UTF-16 surrogate
      {"", "Player"},
      {" \n\t ", "Player"},
      {a24 + "bcd", a24},
      {std::string(23, 'a') + " b", std::string(23, 'a')},  // cut leaves a trailing space
      {"\xc3\xa9" + std::string(30, 'e'), "\xc3\xa9" + std::string(23, 'e')},
      {std::string(30, '\0') + "Z", "Z"},
  };
  for (const Case& c : cases) EXPECT_EQ(sanitize_nickname(c.raw), c.expected) << c.raw;

  // Four-byte characters are kept whole.
  std::string emoji;
  // 120 bytes in, 30 code points; 24 of them, 96 bytes, must remain.
  for (int i = 0; i < 30; ++i) emoji += "\xf0\x9f\x8e\x88";
  const std::string clean = sanitize_nickname(emoji);
  EXPECT_EQ(clean.size(), kMaxNicknameChars * 4);
  EXPECT_EQ(utf8_length(clean), kMaxNicknameChars);
  EXPECT_TRUE(printable_utf8(clean));
}

TEST(Text, Utf8Validity) {
  // Control characters and U+FFFF are still well-formed; only printable_utf8 objects to "\x01".
  for (const std::string ok : {"", "plain", "salle \xc3\xa0 manger", "\xf0\x9f\x8e\x88", "\xef\xbf\xbf", "\x01"}) {
    EXPECT_TRUE(valid_utf8(ok)) << ok;
  }
  // "\xf4\x90\x80\x80" would be U+110000, one past the last code point.
  for (const std::string bad : {"\xff", "a\x80", "\xc3", "\xe2\x82", "\xc0\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80",
                                "\xf8\x88\x80\x80\x80"}) {
    EXPECT_FALSE(valid_utf8(bad)) << bad;
  }
}

TEST(Text, RoomNames) {
  EXPECT_TRUE(valid_room_name("AB12CD"));
  EXPECT_TRUE(valid_room_name("salle à manger"));
  // The limit is inclusive and counts bytes.
  EXPECT_TRUE(valid_room_name(std::string(kMaxRoomNameBytes, 'Z')));
  EXPECT_FALSE(valid_room_name(""));
  EXPECT_FALSE(valid_room_name(std::string(kMaxRoomNameBytes + 1, 'Z')));
  EXPECT_FALSE(valid_room_name("AB\n12"));
  EXPECT_FALSE(valid_room_name("AB\xff"));
}

}  // namespace
}  // namespace qb::relay
