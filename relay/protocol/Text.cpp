/*
 * Checks and cleans UTF-8 text for the protocol. One strict decoder, decode_utf8, underlies both
 * the repairing path, sanitize_nickname, and the checks that only accept or reject. Callers walk
 * the text by adding the returned length to their position, and must handle 0 themselves or they
 * would never advance.
 */
#include "relay/protocol/Text.h"

#include <cstdint>

#include "relay/protocol/Limits.h"

namespace qb::relay {

namespace {

// Length of the valid UTF-8 sequence at text[pos] and its code point; 0 when invalid.
std::size_t decode_utf8(std::string_view text, std::size_t pos, char32_t& code_point) {
  // Requires pos < text.size(), since the lead byte is read unchecked. code_point is written only
  // on success.
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
  const std::uint8_t lead = byte(pos);
  std::size_t length = 0;
  char32_t value = 0;
  char32_t minimum = 0;
  if (lead < 0x80) {
    code_point = lead;
    return 1;
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2;
    value = lead & 0x1Fu;
    minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    value = lead & 0x0Fu;
    minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    value = lead & 0x07u;
    minimum = 0x10000;
  } else {
    // A continuation byte in lead position, or a lead of 0xF8 and above.
    return 0;
  }
  // The sequence is cut off by the end of the text; this must come before the loop reads its
  // bytes.
  if (pos + length > text.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    const std::uint8_t next = byte(pos + i);
    if ((next & 0xC0) != 0x80) return 0;
    // Each continuation byte adds six bits: C3 A9 gives (0x03 << 6) | 0x29 = 0xE9, which is é.
    value = (value << 6) | (next & 0x3Fu);
  }
  // Overlong forms, UTF-16 surrogates and values past U+10FFFF are not UTF-8.
  if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  code_point = value;
  return length;
}

bool is_control(char32_t c) { return c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F); }

}  // namespace

// Drops invalid bytes and control characters, trims spaces, then cuts to kMaxNicknameChars code
// points. The result is never empty.
std::string sanitize_nickname(std::string_view raw) {
  std::string clean;
  clean.reserve(raw.size());
  std::size_t pos = 0;
  while (pos < raw.size()) {
    char32_t c = 0;
    const std::size_t length = decode_utf8(raw, pos, c);
    if (length == 0) {
      ++pos;  // drop the stray byte and resynchronise
      continue;
    }
    if (!is_control(c)) clean.append(raw.substr(pos, length));
    pos += length;
  }
  const std::size_t first = clean.find_first_not_of(' ');
  if (first == std::string::npos) return "Player";
  const std::size_t last = clean.find_last_not_of(' ');
  clean = clean.substr(first, last - first + 1);

  std::size_t chars = 0;
  pos = 0;
  // clean holds only whole valid sequences by now, so decoding can't return 0 and the cut falls
  // between characters.
  while (pos < clean.size() && chars < kMaxNicknameChars) {
    char32_t c = 0;
    pos += decode_utf8(clean, pos, c);
    ++chars;
  }
  clean.resize(pos);
  // The cut can expose a space: 23 letters, a space and a letter leave a trailing space at 24. The
  // first character is not a space, so the search always finds something.
  const std::size_t end = clean.find_last_not_of(' ');
  clean.resize(end + 1);
  return clean;
}

bool valid_utf8(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    // ASCII runs are the common case: skip them a byte at a time without decoding.
    if (static_cast<std::uint8_t>(text[pos]) < 0x80) {
      ++pos;
      continue;
    }
    char32_t c = 0;
    const std::size_t length = decode_utf8(text, pos, c);
    if (length == 0) return false;
    pos += length;
  }
  return true;
}

bool printable_utf8(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    char32_t c = 0;
    const std::size_t length = decode_utf8(text, pos, c);
    if (length == 0 || is_control(c)) return false;
    pos += length;
  }
  return true;
}

bool valid_room_name(std::string_view name) {
  // The limit counts bytes, not characters: 32 bytes hold only 16 two-byte letters.
  return !name.empty() && name.size() <= kMaxRoomNameBytes && printable_utf8(name);
}

std::size_t utf8_length(std::string_view text) {
  std::size_t count = 0;
  for (const char c : text) {
    // Counts the bytes that are not continuation bytes, so "hé" has three bytes and gives 2.
    // Nothing is validated here; the count equals the code points only for valid UTF-8.
    if ((static_cast<std::uint8_t>(c) & 0xC0) != 0x80) ++count;
  }
  return count;
}

}  // namespace qb::relay
