#pragma once
// UTF-8 helpers for user-typed text. Positions and lengths are in code points unless named bytes.
#include <cstddef>
#include <string>
#include <string_view>

namespace qb::platform::utf8 {

// Bytes of the code point that starts at `s[byte]`, or 0 when no valid sequence starts there
// (stray continuation byte, truncated sequence, overlong form, surrogate, beyond U+10FFFF).
size_t sequence_length(std::string_view s, size_t byte);
bool is_valid(std::string_view s);
// The valid sequences of `s`; invalid bytes and control characters (below U+0020, and U+007F) are
// dropped, so the result is safe to show and store.
std::string sanitize(std::string_view s);
// Code points in a valid string.
size_t length(std::string_view s);
// Byte offset of code point `index` (the size of `s` when index >= length).
size_t byte_offset(std::string_view s, size_t index);
// The first `max_code_points` code points, never cutting a sequence.
std::string truncate(std::string_view s, size_t max_code_points);

}  // namespace qb::platform::utf8
