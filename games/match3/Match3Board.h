#pragma once
#include <functional>
#include <vector>

namespace qb::games::match3 {

// A cell of the board: column c from the left, row r from the bottom.
struct Cell {
  int c = 0;
  int r = 0;
  friend bool operator==(Cell, Cell) = default;
};

// One gem's way during a fall and refill: from row `from` (the board's height + 1 for a new gem)
// down to row `to` of column `c`.
struct Drop {
  int c = 0;
  int from = 0;
  int to = 0;
  bool fresh = false;  // a new gem dropped in from above
};

// A swap of two neighbours that makes at least one line, with what it clears.
struct LineMove {
  Cell a;
  Cell b;
  int cleared = 0;  // gems of the lines it makes
  int spread = 0;   // columns plus rows those gems touch
};

// The grid of a gem board, without any scene: gem kinds by [column, row], lines of three or more,
// gravity and refill. The board component drives it and moves the gem objects after it.
class Match3Board {
 public:
  static constexpr int kEmpty = -1;
  // Draws a gem kind in [0, kinds).
  using Draw = std::function<int(int kinds)>;

  Match3Board(int width, int height, int kinds);

  int width() const { return width_; }
  int height() const { return height_; }
  int kinds() const { return kinds_; }
  bool inside(Cell cell) const { return cell.c >= 0 && cell.c < width_ && cell.r >= 0 && cell.r < height_; }
  int at(Cell cell) const { return cells_[index(cell)]; }
  void set(Cell cell, int kind) { cells_[index(cell)] = kind; }

  // Every cell a new gem, column by column, bottom to top; no line test.
  void fill(const Draw& draw);
  // Rows given top first, one character per cell ('0'..'9' a kind, '.' empty): for tests.
  void load(const std::vector<const char*>& rows_top_first);

  // The gems of every line of three or more, without repeats: the column lines first (column by
  // column, bottom to top), then the row lines (row by row, left to right).
  std::vector<Cell> find_match() const;
  void swap(Cell a, Cell b);
  void clear(const std::vector<Cell>& cells);
  // Gravity (gems keep their order, the gaps collect at the top), then a new gem in every gap,
  // column by column, bottom to top. Returns the moves of every gem that changed rows.
  std::vector<Drop> empty_down(const Draw& draw);

  // Every swap of two side neighbours that makes a line, each pair once.
  std::vector<LineMove> line_moves();
  bool has_empty() const;

 private:
  size_t index(Cell cell) const { return static_cast<size_t>(cell.c * height_ + cell.r); }
  int width_;
  int height_;
  int kinds_;
  std::vector<int> cells_;
};

}  // namespace qb::games::match3
