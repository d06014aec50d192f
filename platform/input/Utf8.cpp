/*
 * Decodes and measures UTF-8 text. All judging of bytes happens in sequence_length, and the other
 * functions walk a string by its result. Where it returns 0, is_valid gives up, while the other
 * walks move on by one byte, so their loops still end on malformed input.
 */
#include "platform/input/Utf8.h"

namespace qb::platform::utf8 {

size_t sequence_length(std::string_view s, size_t byte) {
  if (byte >= s.size()) return 0;
  const auto b0 = static_cast<unsigned char>(s[byte]);
  size_t n = 0;
  unsigned cp = 0;
  if (b0 < 0x80) return 1;
  if ((b0 & 0xE0) == 0xC0) {
    n = 2;
    cp = b0 & 0x1Fu;
  } else if ((b0 & 0xF0) == 0xE0) {
    n = 3;
    cp = b0 & 0x0Fu;
  } else if ((b0 & 0xF8) == 0xF0) {
    n = 4;
    cp = b0 & 0x07u;
  } else {
    return 0;
  }
  // Tested before the loop, which would otherwise read past the end of the view.
  if (byte + n > s.size()) return 0;
  for (size_t i = 1; i < n; ++i) {
    const auto b = static_cast<unsigned char>(s[byte + i]);
    if ((b & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b & 0x3Fu);
  }
  // Smallest code point that needs n bytes, indexed by n. C0 AF decodes to 0x2F, below 0x80, so it
  // is rejected as overlong.
  static constexpr unsigned kMinForLength[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kMinForLength[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return n;
}

bool is_valid(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    const size_t n = sequence_length(s, i);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

std::string sanitize(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    const size_t n = sequence_length(s, i);
    if (n == 0) {
      ++i;
      continue;
    }
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (n > 1 || (b0 >= 0x20 && b0 != 0x7F)) out.append(s.substr(i, n));
    i += n;
  }
  return out;
}

size_t length(std::string_view s) {
  size_t count = 0;
  for (size_t i = 0; i < s.size();) {
    const size_t n = sequence_length(s, i);
    // An invalid byte counts as one position here and in byte_offset, which keeps the two in step.
    i += n == 0 ? 1 : n;
    ++count;
  }
  return count;
}

size_t byte_offset(std::string_view s, size_t index) {
  size_t i = 0;
  for (size_t k = 0; k < index && i < s.size(); ++k) {
    const size_t n = sequence_length(s, i);
    i += n == 0 ? 1 : n;
  }
  return i < s.size() ? i : s.size();
}

std::string truncate(std::string_view s, size_t max_code_points) {
  return std::string(s.substr(0, byte_offset(s, max_code_points)));
}

}  // namespace qb::platform::utf8
