#pragma once

#include <glm/vec2.hpp>

#include <cstdint>
#include <string>

namespace qb::platform {

enum class RawInputType : std::uint8_t {
  PointerDown,    // a press: left mouse button or a finger touching
  PointerUp,      // the press ended
  PointerMove,    // pointer moved (with or without a press; see `pressed`)
  KeyDown,        // `key` went down (`repeat` for auto-repeat)
  KeyUp,          // `key` went up
  TextInput,      // `text` typed while text input is on
  WindowResized,  // the window now has `window_size`
  Quit,           // the user asked to close the app
};

// One input event, free of SDL types. Positions are in reference units on the logical canvas
// (see RenderContext); presses that start in a letterbox bar are dropped, and moves or
// releases of a press that wandered off the canvas are clamped to its edge.
struct RawInputEvent {
  RawInputType type = RawInputType::Quit;
  int pointer = 0;                 // 0 = mouse; 1, 2, ... = touch fingers, in order of arrival
  glm::vec2 position{0.0f, 0.0f};  // pointer events, reference units
  bool pressed = false;            // PointerMove: the pointer is held down (a drag)
  std::string key;                 // KeyDown/KeyUp: "a".."z", "0".."9", "left", "space", "escape", ...
  bool repeat = false;             // KeyDown from holding the key
  std::string text;                // TextInput: UTF-8
  glm::ivec2 window_size{0, 0};    // WindowResized: screen points
};

}  // namespace qb::platform
