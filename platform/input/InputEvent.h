#pragma once
#include <string>

#include "platform/engine/Math.h"

namespace qb::platform {

enum class InputEventKind { PointerDown, PointerMove, PointerUp, KeyDown, KeyUp, Text };

// One input event of a frame, in the order the front end fed it.
struct InputEvent {
  InputEventKind kind = InputEventKind::PointerMove;
  Vec2 position{0.0f};  // pointer events: screen reference units, origin top left, y down
  std::string value;    // key events: the key name (lower case); text events: valid UTF-8
};

}  // namespace qb::platform
