#pragma once

#include "platform/render/RawInputEvent.h"

#include <cstdint>
#include <utility>
#include <vector>

union SDL_Event;

namespace qb::platform {

class RenderContext;

// Turns SDL's event queue into InputEvents in reference units for one RenderContext. The mouse
// (left button) and each touch finger become pointers; SDL's mouse events synthesised from
// touches (and touches synthesised from the mouse) are skipped so nothing arrives twice.
// Text input starts off; the caller switches it on while a text field has focus.
//
// SDL has one event queue per process: with several windows, events for another window are
// ignored by this pump.
class EventPump {
 public:
  explicit EventPump(RenderContext& context);
  ~EventPump();
  EventPump(const EventPump&) = delete;
  EventPump& operator=(const EventPump&) = delete;

  // Drains SDL's queue. The list stays valid until the next call.
  const std::vector<RawInputEvent>& poll_events();
  // Translates one SDL event, appending zero or more InputEvents (for custom loops and tests).
  void translate(const SDL_Event& event, std::vector<RawInputEvent>& out);

  void start_text_input();
  void stop_text_input();
  bool text_input_active() const { return text_input_; }

 private:
  void pointer(RawInputType type, int id, glm::vec2 window_point, bool pressed,
               std::vector<RawInputEvent>& out);
  int finger_pointer(std::int64_t finger, bool allocate);
  void release_finger(std::int64_t finger);

  RenderContext& context_;
  bool events_initialised_ = false;
  bool text_input_ = false;
  bool mouse_down_ = false;
  std::vector<std::pair<std::int64_t, int>> fingers_;  // SDL finger id -> pointer number
  std::vector<RawInputEvent> events_;
};

}  // namespace qb::platform
