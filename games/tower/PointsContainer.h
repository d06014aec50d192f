#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/render/model/TextMesh.h"

namespace qb::games::tower {

using platform::Ref;

// The symbol of an answer number: 1 "O", 2 "X", 3 "W", 4 "Z"; "" for any other number.
std::string_view symbol_of(int answer);

// One step of the tower: the symbol it shows and where a figure stands once it has climbed it.
class TowerPoint : public platform::Component {
 public:
  Ref<platform::TextMesh> Text3d;
  Ref<platform::GameObject> PlayerPoint;  // the child "PlayerMoveTolPoint"
  int CorrectAnswer = 0;                  // 1 to 4; 0 before the first symbols arrive

  // Shows the symbol of `n` (other numbers leave the text as it is) and makes `n` the right answer.
  void InitPoint(int n);
};

// The steps, bottom first, and the symbol code of the current match: one digit 1 to 4 per step,
// drawn by the master client and sent to both devices with "AssignPoints".
class PointsContainer : public platform::Component {
 public:
  std::vector<Ref<TowerPoint>> Points;  // bottom step first (editor-set)
  std::string PoinsConfigCode;          // the code the master client built
  std::string RecievedConfigKey;        // the code as received

  void awake() override;

  // Master client: hides the answer buttons, draws a new code and sends it to All.
  void InitPoints();
  // Both devices: checks the code (one digit 1 to 4 per step, from the master client), then gives
  // every step its symbol and shows the answer buttons. A bad code is logged and refused.
  void AssignPoints(std::string x);
  int step_count() const { return static_cast<int>(Points.size()); }
  TowerPoint* step(int index) const;

  // A code of the right length whose every character is a digit 1 to 4; the reason otherwise.
  static std::optional<std::string> code_fault(std::string_view code, int steps);
};

}  // namespace qb::games::tower
