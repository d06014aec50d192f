#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace qb::relay {

// Text rules shared by the relay and its clients.

// Removes control characters (C0, DEL, C1) and invalid UTF-8, trims spaces at both ends and keeps
// at most kMaxNicknameChars code points (never cutting one in half). Empty results become "Player".
std::string sanitize_nickname(std::string_view raw);

// 1..kMaxRoomNameBytes bytes of valid UTF-8 with no control characters. Names match exactly
// (case-sensitive, no trimming).
bool valid_room_name(std::string_view name);

// True when `text` is well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool valid_utf8(std::string_view text);

// True when `text` is valid UTF-8 without control characters.
bool printable_utf8(std::string_view text);

// Number of code points in valid UTF-8.
std::size_t utf8_length(std::string_view text);

}  // namespace qb::relay
