/*
 * Keeps the gem kinds of a grid and works out lines, falls and possible moves on numbers alone.
 * Cells lie column after column in one array. A clearing step runs find_match(), clear() and then
 * empty_down(), whose returned moves let the caller shift its own gem objects in the same order.
 */
#include "games/match3/Match3Board.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <set>

namespace qb::games::match3 {

// Sizes below 1 become 1. cells_ is sized from width_ and height_, so those two must stay declared
// before it.
Match3Board::Match3Board(int width, int height, int kinds)
    : width_(std::max(1, width)),
      height_(std::max(1, height)),
      kinds_(std::max(1, kinds)),
      cells_(static_cast<size_t>(width_ * height_), kEmpty) {}

void Match3Board::fill(const Draw& draw) {
  for (int c = 0; c < width_; ++c) {
    for (int r = 0; r < height_; ++r) set({c, r}, draw(kinds_));
  }
}

void Match3Board::load(const std::vector<const char*>& rows_top_first) {
  assert(static_cast<int>(rows_top_first.size()) == height_);
  for (int r = 0; r < height_; ++r) {
    // The first string is the top row, so row 0 reads the last one.
    const char* row = rows_top_first[static_cast<size_t>(height_ - 1 - r)];
    assert(static_cast<int>(std::strlen(row)) == width_);
    for (int c = 0; c < width_; ++c) set({c, r}, row[c] == '.' ? kEmpty : row[c] - '0');
  }
}

std::vector<Cell> Match3Board::find_match() const {
  std::vector<Cell> found;
  auto add = [&found](Cell cell) {
    if (std::find(found.begin(), found.end(), cell) == found.end()) found.push_back(cell);
  };
  for (int c = 0; c < width_; ++c) {
    for (int r = 0; r < height_; ++r) {
      const int kind = at({c, r});
      if (kind == kEmpty) continue;
      int k = 0;
      while (r + k + 1 < height_ && at({c, r + k + 1}) == kind) ++k;
      // k counts the equal gems after the first, so 2 means a line of three. The scan also starts
      // inside a run: five in a row are found from three starts, and add() drops the repeats.
      if (k >= 2) {
        for (int i = 0; i <= k; ++i) add({c, r + i});
      }
    }
  }
  for (int r = 0; r < height_; ++r) {
    for (int c = 0; c < width_; ++c) {
      const int kind = at({c, r});
      if (kind == kEmpty) continue;
      int k = 0;
      while (c + k + 1 < width_ && at({c + k + 1, r}) == kind) ++k;
      if (k >= 2) {
        for (int i = 0; i <= k; ++i) add({c + i, r});
      }
    }
  }
  return found;
}

void Match3Board::swap(Cell a, Cell b) {
  if (!inside(a) || !inside(b)) return;
  std::swap(cells_[index(a)], cells_[index(b)]);
}

void Match3Board::clear(const std::vector<Cell>& cells) {
  for (Cell cell : cells) {
    if (inside(cell)) set(cell, kEmpty);
  }
}

std::vector<Drop> Match3Board::empty_down(const Draw& draw) {
  std::vector<Drop> drops;
  for (int c = 0; c < width_; ++c) {
    for (int r = 0; r < height_; ++r) {
      if (at({c, r}) != kEmpty) continue;
      for (int above = r + 1; above < height_; ++above) {
        if (at({c, above}) == kEmpty) continue;
        // The nearest gem above falls in, which keeps the order: in a column 2, empty, empty, 5
        // from the bottom, the 5 moves from row 3 to row 1.
        swap({c, r}, {c, above});
        drops.push_back({c, above, r, false});
        break;
      }
    }
  }
  for (int c = 0; c < width_; ++c) {
    for (int r = 0; r < height_; ++r) {
      if (at({c, r}) != kEmpty) continue;
      set({c, r}, draw(kinds_));
      drops.push_back({c, height_ + 1, r, true});
    }
  }
  return drops;
}

std::vector<LineMove> Match3Board::line_moves() {
  std::vector<LineMove> moves;
  for (int c = 0; c < width_; ++c) {
    for (int r = 0; r < height_; ++r) {
      // Only the right and upper neighbours are tried, so no pair comes twice.
      for (Cell b : {Cell{c + 1, r}, Cell{c, r + 1}}) {
        const Cell a{c, r};
        if (!inside(b) || at(a) == at(b)) continue;
        swap(a, b);
        const std::vector<Cell> lines = find_match();
        // Swapped back at once, so the board ends as it began.
        swap(a, b);
        if (lines.empty()) continue;
        std::set<int> columns;
        std::set<int> rows;
        for (Cell g : lines) {
          columns.insert(g.c);
          rows.insert(g.r);
        }
        // A lone row of three touches 3 columns and 1 row: cleared 3, spread 4.
        moves.push_back(
            {a, b, static_cast<int>(lines.size()), static_cast<int>(columns.size() + rows.size())});
      }
    }
  }
  return moves;
}

bool Match3Board::has_empty() const {
  return std::find(cells_.begin(), cells_.end(), kEmpty) != cells_.end();
}

}  // namespace qb::games::match3
