/*
 * Each look searches a copy of the board, so trying out moves leaves the real one alone. Once the
 * board is still, a reaction delay is kept as a deadline in act_at_. When the deadline passes, one
 * swap is chosen and played as a drag between two screen points.
 */
#include "games/match3/Match3Bot.h"

#include <algorithm>

#include "games/match3/GamemanagerMatch3.h"
#include "games/match3/Main.h"
#include "platform/engine/Device.h"
#include "platform/engine/Random.h"
#include "platform/engine/Scene.h"

namespace qb::games::match3 {

Match3Bot::Match3Bot() {
  tuning.reaction_min = 0.35f;
  tuning.reaction_max = 0.72f;
  tuning.error_rate = 0.25f;
}

void Match3Bot::decide(float) {
  auto* game = device().instances().get<GamemanagerMatch3>();
  Main* board = scene() ? scene()->find_component<Main>() : nullptr;
  if (!game || !board || !board->board() || !game->scoring_open() || board->frozen() || board->busy() ||
      !visible("Game_play_screen") || visible("CountDownTimerObject")) {
    // A negative value means no deadline, so a delay that was running is dropped and a full new
    // one starts once play is open.
    act_at_ = -1.0;
    return;
  }
  // The board settles between moves: a line left from the last fall is cleared in this frame.
  Match3Board grid = *board->board();
  if (!grid.find_match().empty()) return;
  const double now = device().time().unscaled_time;
  if (act_at_ < 0.0) act_at_ = now + reaction();
  if (now < act_at_) return;
  act_at_ = -1.0;

  Cell a{0, 0};
  Cell b{1, 0};
  std::vector<LineMove> moves = grid.line_moves();
  if (mistake() || moves.empty()) {
    a = {random().range(0, grid.width()), random().range(0, grid.height())};
    b = a;
    if (random().value() < 0.5f) {
      // At the right edge the partner is on the left: with 7 columns, column 2 pairs with 3 but
      // column 6 with 5.
      b.c = a.c + 1 < grid.width() ? a.c + 1 : a.c - 1;
    } else {
      b.r = a.r + 1 < grid.height() ? a.r + 1 : a.r - 1;
    }
  } else {
    // Longer lines first, then the wider spread; ties go to the first found after a random turn.
    std::rotate(moves.begin(), moves.begin() + random().range(0, static_cast<int>(moves.size())),
                moves.end());
    const auto best = std::max_element(moves.begin(), moves.end(), [](const LineMove& x, const LineMove& y) {
      // Spread only decides between equal counts: five gems beat four whatever their spread.
      return x.cleared != y.cleared ? x.cleared < y.cleared : x.spread < y.spread;
    });
    a = best->a;
    b = best->b;
  }
  platform::Vec2 from;
  platform::Vec2 to;
  if (!hands().screen_point(board->world_of(a), from) || !hands().screen_point(board->world_of(b), to))
    return;
  hands().drag(from, to, kSwipeSeconds);
}

}  // namespace qb::games::match3
