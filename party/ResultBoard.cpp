/*
 * Builds a card's result rows and target line once, then fills and toggles them for each result.
 * build_result_board creates the widgets hidden and hands the component its Refs; show_rows and
 * show_target write through those Refs and switch objects on or off. The component sits on the
 * same object that `rows` refers to, while the target line is a sibling in the column, so the line
 * can show while the rows are hidden.
 */
#include "party/ResultBoard.h"

#include "platform/ui/UiBuilder.h"
#include "platform/ui/UiRefs.h"

namespace qb::party {

using namespace qb::platform;

namespace {
constexpr float kRowHeight = 64.0f;  // reference units
constexpr float kRowSpacing = 8.0f;
constexpr float kValueWidth = 220.0f;  // the score or time on the right of a row
constexpr float kTargetHeight = 40.0f;
constexpr Color kPlayerColors[2] = {Theme::player_one, Theme::player_two};
}  // namespace

void ResultBoard::show_rows(const std::optional<Row>& player_1, const std::optional<Row>& player_2) {
  // Pointers let one loop serve both optionals. They point into the arguments, so they hold only
  // during this call.
  const Row* given[2] = {player_1 ? &*player_1 : nullptr, player_2 ? &*player_2 : nullptr};
  int shown = 0;
  for (int i = 0; i < 2; ++i) {
    GameObject* r = row[i].get();
    // A row whose object is gone is not counted, so the height below matches what can be seen.
    if (!r) continue;
    r->set_active(given[i] != nullptr);
    if (!given[i]) continue;
    ++shown;
    set_text(name[i], given[i]->name);
    set_text(value[i], given[i]->value);
    // Both looks are written on each call, so a row that won last time loses its mark when it
    // loses the next.
    if (Panel* p = row_panel[i].get()) {
      // The winner's row stands out: a bright border and a lighter fill.
      p->color = given[i]->winner ? Theme::surface_alt : Theme::background;
      p->border_color = given[i]->winner ? Theme::accent : kPlayerColors[i];
      p->border_width = given[i]->winner ? 2.0f * Theme::border_width : Theme::border_width;
    }
    if (Text* v = value[i].get()) v->color = given[i]->winner ? Theme::accent : Theme::text;
  }
  if (GameObject* holder = rows.get()) {
    if (auto* rt = holder->get_component<RectTransform>()) {
      const float n = static_cast<float>(shown);
      // Two rows take 2 * 64 + 8 = 136 units and one takes 64. With none the formula would give
      // -8, hence the check.
      if (shown > 0) rt->set_size({rt->rect().w, n * kRowHeight + (n - 1.0f) * kRowSpacing});
    }
    holder->set_active(shown > 0);
  }
}

void ResultBoard::show_target(const std::string& line) {
  set_text(target, line);
  if (GameObject* t = target ? &target->game_object() : nullptr) t->set_active(!line.empty());
}

void ResultBoard::clear() {
  // Row texts and colours stay as they were; the next show_rows overwrites those of the rows it is
  // given.
  if (GameObject* holder = rows.get()) holder->set_active(false);
  show_target({});
}

bool ResultBoard::rows_shown() const {
  const GameObject* holder = rows.get();
  return holder && holder->active_self();
}

std::string ResultBoard::target_text() const {
  return text_of(target);
}

ResultBoard& build_result_board(ui::Parent column) {
  // Starts at the height of two rows; show_rows shrinks it when only one is given.
  LayoutGroup& list =
      ui::vstack(column, "ResultsBoard", Placement::sized(0, 2 * kRowHeight + kRowSpacing), kRowSpacing);
  auto& board = list.game_object().add_component<ResultBoard>();
  board.rows = list.game_object().ref();
  for (int i = 0; i < 2; ++i) {
    const std::string n = std::to_string(i + 1);
    Panel& p = ui::panel(list, "ResultsRow" + n, Placement::sized(0, kRowHeight), Theme::background,
                         Theme::radius_small);
    p.border_color = kPlayerColors[i];
    p.border_width = Theme::border_width;
    // The right inset keeps kValueWidth free, so a long name ends before the value instead of
    // running under it.
    Text& who = ui::fitted_text(p, "ResultsName" + n, Placement::stretch({Theme::space_m, 0, kValueWidth, 0}),
                                "", Theme::font_body, kPlayerColors[i]);
    who.h_align = HAlign::Left;
    who.wrap = false;
    who.ellipsis = true;
    // The width plus its right margin add up to kValueWidth, the space the name leaves free.
    Text& score = ui::fitted_text(p, "ResultsValue" + n,
                                  Placement::right(kValueWidth - Theme::space_m, Theme::space_m, 0), "",
                                  Theme::font_body);
    score.h_align = HAlign::Right;
    score.wrap = false;
    score.bold = true;
    board.row[i] = p.game_object().ref();
    board.row_panel[i] = p.ref<Panel>();
    board.name[i] = who.ref<Text>();
    board.value[i] = score.ref<Text>();
  }
  list.game_object().set_active(false);
  Text& target = ui::fitted_text(column, "ResultsTarget", Placement::sized(0, kTargetHeight), "",
                                 Theme::font_caption, Theme::text_muted, 16.0f);
  target.wrap = false;
  board.target = target.ref<Text>();
  target.game_object().set_active(false);
  return board;
}

}  // namespace qb::party
