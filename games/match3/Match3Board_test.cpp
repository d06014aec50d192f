// The gem grid on its own: lines, gravity, refill and cascades, without a scene.
#include "games/match3/Match3Board.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace qb::games::match3 {
namespace {

constexpr int kIncrement = 10;

// New gems drawn from a fixed cycle of kinds that the boards below never line up.
struct CycleDraw {
  std::vector<int> kinds{6, 7, 8, 9};
  size_t next = 0;
  int operator()(int) { return kinds[next++ % kinds.size()]; }
};

struct Settled {
  int steps = 0;
  int cleared = 0;
  std::vector<int> per_step;
};

// Clears, drops and refills until no line is left, as the board does between frames.
Settled settle(Match3Board& board, const Match3Board::Draw& draw) {
  Settled s;
  for (std::vector<Cell> found = board.find_match(); !found.empty(); found = board.find_match()) {
    ++s.steps;
    s.cleared += static_cast<int>(found.size());
    s.per_step.push_back(static_cast<int>(found.size()));
    board.clear(found);
    board.empty_down(draw);
  }
  return s;
}

struct BoardCase {
  const char* name;
  std::vector<const char*> rows;  // top row first
  std::vector<int> per_step;      // gems cleared in each step until the board is still
};

TEST(Match3Board, TableOfBoardsGivesTheirClearsAndScores) {
  const std::vector<BoardCase> cases = {
      {"no line", {"123", "456", "012"}, {}},
      {"row of three", {"123", "450", "000"}, {3}},
      {"column of four", {"0123", "0456", "0123", "0456"}, {4}},
      {"row of five", {"12345", "00000"}, {5}},
      {"L shape counts its corner once", {"012", "034", "000"}, {5}},
      {"T shape counts its crossing once", {"000", "304", "205"}, {5}},
      {"two separate lines", {"111", "234", "000"}, {6}},
      {"cascade of two", {"145", "023", "045", "011"}, {3, 3}},
      {"cascade of three", {"154", "245", "135", "153", "022", "043", "034"}, {3, 3, 3}},
  };
  for (const BoardCase& c : cases) {
    const int width = static_cast<int>(std::string(c.rows[0]).size());
    Match3Board board(width, static_cast<int>(c.rows.size()), 10);
    board.load(c.rows);
    CycleDraw draw;
    const Settled s = settle(board, std::ref(draw));
    EXPECT_EQ(s.per_step, c.per_step) << c.name;
    int expected = 0;
    for (int n : c.per_step) expected += n;
    EXPECT_EQ(s.cleared * kIncrement, expected * kIncrement) << c.name;
    EXPECT_FALSE(board.has_empty()) << c.name;
  }
}

TEST(Match3Board, FindsColumnLinesFirstThenRowLines) {
  Match3Board l(3, 3, 10);
  l.load({"012", "034", "000"});
  const std::vector<Cell> lf = l.find_match();
  ASSERT_EQ(lf.size(), 5u);
  // Column 0 bottom to top, then row 0 left to right without its corner again.
  const std::vector<Cell> order = {{0, 0}, {0, 1}, {0, 2}, {1, 0}, {2, 0}};
  EXPECT_EQ(lf, order);
}

TEST(Match3Board, FallKeepsTheOrderAndRefillsFromAbove) {
  Match3Board board(1, 4, 10);
  board.load({"3", ".", "2", "."});
  CycleDraw draw;
  const std::vector<Drop> drops = board.empty_down(std::ref(draw));
  EXPECT_EQ(board.at({0, 0}), 2);
  EXPECT_EQ(board.at({0, 1}), 3);
  EXPECT_EQ(board.at({0, 2}), 6);
  EXPECT_EQ(board.at({0, 3}), 7);
  ASSERT_EQ(drops.size(), 4u);
  EXPECT_EQ(drops[0].from, 1);
  EXPECT_EQ(drops[1].from, 3);
  EXPECT_TRUE(drops[2].fresh);
  EXPECT_EQ(drops[2].from, 5);  // height + 1
}

TEST(Match3Board, NoMoveLeftAndTheMovesThatMakeLines) {
  Match3Board stuck(3, 3, 10);
  stuck.load({"012", "345", "678"});
  EXPECT_TRUE(stuck.line_moves().empty());

  Match3Board board(4, 3, 10);
  board.load({"1234", "5607", "0089"});
  // Only the 0 over the 8 makes a line: it drops into row 0 beside the other two.
  const std::vector<LineMove> moves = board.line_moves();
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_EQ(moves[0].a, (Cell{2, 0}));
  EXPECT_EQ(moves[0].b, (Cell{2, 1}));
  EXPECT_EQ(moves[0].spread, 4);  // three columns, one row
  EXPECT_EQ(moves[0].cleared, 3);
}

TEST(Match3Board, TenThousandRandomSwapsNeverLeaveAHole) {
  std::mt19937 rng(7);
  Match3Board board(7, 8, 6);
  auto draw = [&rng](int kinds) { return std::uniform_int_distribution<int>(0, kinds - 1)(rng); };
  board.fill(draw);
  settle(board, draw);
  int lines = 0;
  for (int i = 0; i < 10'000; ++i) {
    const Cell a{std::uniform_int_distribution<int>(0, 6)(rng),
                 std::uniform_int_distribution<int>(0, 7)(rng)};
    Cell b = a;
    (rng() % 2 ? b.c : b.r) += rng() % 2 ? 1 : -1;
    if (!board.inside(b)) continue;
    board.swap(a, b);
    if (board.find_match().empty()) {
      board.swap(a, b);  // no line: back again, and the board is as it was
      ASSERT_TRUE(board.find_match().empty());
      continue;
    }
    lines += settle(board, draw).steps;
    ASSERT_FALSE(board.has_empty()) << "swap " << i;
    ASSERT_TRUE(board.find_match().empty()) << "swap " << i;
    for (int c = 0; c < 7; ++c) {
      for (int r = 0; r < 8; ++r) ASSERT_TRUE(board.at({c, r}) >= 0 && board.at({c, r}) < 6);
    }
  }
  EXPECT_GT(lines, 100);
}

}  // namespace
}  // namespace qb::games::match3
