#pragma once
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace qb::party {

// A short pop of the text on its object when what it says changes (a score on a HUD card, the
// countdown's number): it flashes towards `flash` and back over `seconds`, and swells to `swell`
// (1: no swell; a text with close neighbours, as the HUD's scores under their names, only
// flashes, so nothing ever reaches over them). Only the look changes, on the device's tweens; the
// first text it sees, and any change while it is hidden, do not pop.
class ScorePop : public platform::Component {
 public:
  float swell = 1.0f;    // relative size at the top of the pop
  platform::Color flash = platform::Color::rgba8(255, 196, 61);  // the colour at the top (the accent)
  float seconds = 0.2f;  // up and back

  void on_enable() override;
  void update() override;

 private:
  void pop();
  std::string last_;
  platform::Color base_{};  // the text's own colour, taken when it shows
  bool seen_ = false;
};

}  // namespace qb::party
