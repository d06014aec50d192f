#pragma once
// The part of a result card that tells the story: a row per player (the name in the player's
// colour and the score or time that decided the match, the winner's row marked) and a line on what
// was needed ("5 points were needed"). The rig puts one in the results card (the menu's
// `ResultsBoard`); a game with its own result dialogs builds one into each with build_result_board.
#include <optional>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"

namespace qb::platform {
class Panel;
class Text;
namespace ui {
struct Parent;
}
}  // namespace qb::platform

namespace qb::party {

class ResultBoard : public platform::Component {
 public:
  struct Row {
    std::string name;   // a nickname: shrinks, then ends with an ellipsis
    std::string value;  // the score or time as the game shows it
    bool winner = false;
  };

  // Shows player 1's and player 2's rows where given (none given: the rows hide).
  void show_rows(const std::optional<Row>& player_1, const std::optional<Row>& player_2 = std::nullopt);
  // The line under the rows; empty hides it.
  void show_target(const std::string& line);
  // Hides the rows and the line (a new match begins).
  void clear();

  bool rows_shown() const;
  std::string target_text() const;

  // Set by build_result_board.
  platform::Ref<platform::GameObject> rows;    // "ResultsBoard": holds the two rows
  platform::Ref<platform::GameObject> row[2];  // "ResultsRow1", "ResultsRow2"
  platform::Ref<platform::Panel> row_panel[2];
  platform::Ref<platform::Text> name[2];   // "ResultsName1", "ResultsName2"
  platform::Ref<platform::Text> value[2];  // "ResultsValue1", "ResultsValue2"
  platform::Ref<platform::Text> target;    // "ResultsTarget"
};

// Builds the rows and the line into a vertical list (a card's column), hidden until shown; the
// component sits on the "ResultsBoard" object.
ResultBoard& build_result_board(platform::ui::Parent column);

}  // namespace qb::party
