/*
 * Breaks text into lines that are views into the caller's buffer, so that buffer must outlive the
 * result. layout_lines cuts at newlines and hands each paragraph to wrap_paragraph, which grows a
 * line word by word and pushes it when the next word would overflow. A word too wide on its own
 * goes to split_word, which pushes full pieces and hands the last one back as the line to
 * continue.
 */
#include "platform/ui/LineBreak.h"

namespace qb::platform {
namespace {

bool is_space(char c) {
  return c == ' ' || c == '\t';
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && is_space(s.front())) {
    s.remove_prefix(1);
  }
  // A "\r" is dropped only at the end, where cutting "dos\r\nline" at "\n" leaves it.
  while (!s.empty() && (is_space(s.back()) || s.back() == '\r')) {
    s.remove_suffix(1);
  }
  return s;
}

// Splits an over-long word into pieces that each fit (at least one character per piece).
void split_word(std::string_view word, float max_width, const std::function<float(std::string_view)>& measure,
                std::vector<TextLayoutLine>& out, std::string_view& rest) {
  while (!word.empty()) {
    // The first character is taken unmeasured, so each piece advances even when max_width is
    // narrower than one character.
    std::size_t fit = utf8_char_length(word, 0);
    for (std::size_t next = fit; next < word.size();) {
      const std::size_t end = next + utf8_char_length(word, next);
      if (measure(word.substr(0, end)) > max_width) {
        break;
      }
      fit = end;
      next = end;
    }
    // The tail is handed back, not pushed, so later words can join it: at ten units a character
    // and width 40, "abcdefghij" pushes "abcd" and "efgh" and leaves "ij".
    if (fit >= word.size()) {
      rest = word;
      return;
    }
    const std::string_view piece = word.substr(0, fit);
    out.push_back({piece, measure(piece)});
    word.remove_prefix(fit);
  }
  rest = {};
}

void wrap_paragraph(std::string_view para, float max_width,
                    const std::function<float(std::string_view)>& measure, std::vector<TextLayoutLine>& out) {
  para = trim(para);
  if (para.empty()) {
    out.push_back({para, 0.0f});
    return;
  }
  if (max_width <= 0.0f) {
    out.push_back({para, measure(para)});
    return;
  }
  std::string_view line;  // the current line, a view into para
  std::size_t pos = 0;
  while (pos < para.size()) {
    std::size_t word_end = pos;
    while (word_end < para.size() && !is_space(para[word_end])) {
      ++word_end;
    }
    const std::string_view word = para.substr(pos, word_end - pos);
    if (line.empty()) {
      if (measure(word) > max_width) {
        split_word(word, max_width, measure, out, line);
      } else {
        line = word;
      }
    } else {
      // line and word both point into para, so the candidate can be one view that keeps the
      // source's inner spaces, and they count in its width.
      const std::size_t start = static_cast<std::size_t>(line.data() - para.data());
      const std::string_view candidate = para.substr(start, word_end - start);
      if (measure(candidate) <= max_width) {
        line = candidate;
      } else {
        out.push_back({line, measure(line)});
        line = {};
        if (measure(word) > max_width) {
          split_word(word, max_width, measure, out, line);
        } else {
          line = word;
        }
      }
    }
    pos = word_end;
    // Spaces at a break belong to neither line. As para is trimmed, each pass starts on a word.
    while (pos < para.size() && is_space(para[pos])) {
      ++pos;
    }
  }
  if (!line.empty()) {
    out.push_back({line, measure(line)});
  }
}

}  // namespace

// i must be below text.size(), as the lead byte is read at once.
std::size_t utf8_char_length(std::string_view text, std::size_t i) {
  const auto lead = static_cast<unsigned char>(text[i]);
  std::size_t len = 1;
  if (lead >= 0xF0 && lead < 0xF8) {
    len = 4;
  } else if (lead >= 0xE0) {
    len = lead < 0xF0 ? 3 : 1;
  } else if (lead >= 0xC0) {
    len = 2;
  }
  if (i + len > text.size()) {
    return 1;
  }
  for (std::size_t k = 1; k < len; ++k) {
    if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) {
      return 1;
    }
  }
  return len;
}

std::vector<TextLayoutLine> layout_lines(std::string_view text, float max_width,
                                         const std::function<float(std::string_view)>& measure) {
  std::vector<TextLayoutLine> lines;
  std::size_t start = 0;
  // The text after the last newline is a paragraph too, even when empty, so "" gives one line and
  // "trailing\n" gives two.
  while (true) {
    const std::size_t nl = text.find('\n', start);
    wrap_paragraph(text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start),
                   max_width, measure, lines);
    if (nl == std::string_view::npos) {
      break;
    }
    start = nl + 1;
  }
  return lines;
}

}  // namespace qb::platform
