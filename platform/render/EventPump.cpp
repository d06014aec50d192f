/*
 * Turns SDL events into RawInputEvents for one window. poll_events drains the queue through
 * translate, which drops other windows' events and synthesised duplicates, and sends mouse and
 * finger positions through pointer to be mapped onto the canvas. mouse_down_ and fingers_ remember
 * accepted presses between events, so a release or a finger's motion is reported only if its press
 * was. Events must therefore be translated in the order they arrived.
 */
#include "platform/render/EventPump.h"

#include "platform/render/KeyNames.h"
#include "platform/render/RenderContext.h"

#include <SDL2/SDL.h>
#include <spdlog/logger.h>

#include <algorithm>

namespace qb::platform {

EventPump::EventPump(RenderContext& context) : context_(context) {
  // Success is remembered so that the destructor's SDL_QuitSubSystem matches exactly one
  // successful init; SDL counts these per subsystem.
  if (SDL_InitSubSystem(SDL_INIT_EVENTS) == 0) {
    events_initialised_ = true;
  } else {
    context.log().error("input: SDL events unavailable: {}", SDL_GetError());
  }
  // SDL switches text input on when video starts; the caller decides when it is wanted.
  SDL_StopTextInput();
}

EventPump::~EventPump() {
  // Text input is stopped here only if it was last switched on through this pump.
  if (text_input_) {
    SDL_StopTextInput();
  }
  if (events_initialised_) {
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
  }
}

void EventPump::start_text_input() {
  SDL_StartTextInput();
  text_input_ = true;
}

void EventPump::stop_text_input() {
  SDL_StopTextInput();
  text_input_ = false;
}

const std::vector<RawInputEvent>& EventPump::poll_events() {
  // Cleared before the early return too, so a pump without SDL events gives an empty list.
  events_.clear();
  if (!events_initialised_) {
    return events_;
  }
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) {
    translate(event, events_);
  }
  return events_;
}

// Returns the finger's pointer number. Without allocate an unknown finger gives 0, which is the
// mouse's number and so is never given to a finger.
int EventPump::finger_pointer(std::int64_t finger, bool allocate) {
  for (const auto& [id, number] : fingers_) {
    if (id == finger) {
      return number;
    }
  }
  if (!allocate) {
    return 0;
  }
  // The lowest free number, so a lone finger is always pointer 1.
  int number = 1;
  // With numbers 1 and 3 in use, this stops at 2.
  while (std::any_of(fingers_.begin(), fingers_.end(), [&](const auto& f) { return f.second == number; })) {
    ++number;
  }
  fingers_.emplace_back(finger, number);
  return number;
}

void EventPump::release_finger(std::int64_t finger) {
  std::erase_if(fingers_, [&](const auto& f) { return f.first == finger; });
}

// Appends at most one event, and nothing when the point is rejected. Callers handling a press
// compare the list's size before and after to learn which happened.
void EventPump::pointer(RawInputType type, int id, glm::vec2 window_point, bool pressed,
                        std::vector<RawInputEvent>& out) {
  const Letterbox box = context_.window_letterbox();
  glm::vec2 p = box.to_logical(window_point);
  if (!box.on_canvas(p)) {
    // A press must start on the canvas; a drag that leaves it keeps going along the edge.
    const bool part_of_press =
        type == RawInputType::PointerUp || (type == RawInputType::PointerMove && pressed);
    // Off the canvas, a new press or a hover is dropped, but a release must still get through or
    // the press would never end.
    if (!part_of_press) {
      return;
    }
    p = box.clamp(p);
  }
  RawInputEvent e;
  e.type = type;
  e.pointer = id;
  e.position = p;
  e.pressed = pressed;
  out.push_back(std::move(e));
}

void EventPump::translate(const SDL_Event& event, std::vector<RawInputEvent>& out) {
  SDL_Window* window = context_.sdl_window();
  // Window id 0 counts as this window's, and without a window no event is foreign.
  auto foreign = [&](Uint32 window_id) {
    return window != nullptr && window_id != 0 && window_id != SDL_GetWindowID(window);
  };
  switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      const SDL_MouseButtonEvent& b = event.button;
      if (b.which == SDL_TOUCH_MOUSEID || b.button != SDL_BUTTON_LEFT || foreign(b.windowID)) {
        break;
      }
      const glm::vec2 at{static_cast<float>(b.x), static_cast<float>(b.y)};
      if (event.type == SDL_MOUSEBUTTONDOWN) {
        // The list may already hold earlier events, so growth, not emptiness, shows that the press
        // was accepted.
        const std::size_t before = out.size();
        pointer(RawInputType::PointerDown, 0, at, true, out);
        mouse_down_ = out.size() > before;
      } else if (mouse_down_) {
        // Reached only after an accepted press; a release whose press began off the canvas is
        // ignored.
        mouse_down_ = false;
        pointer(RawInputType::PointerUp, 0, at, false, out);
      }
      break;
    }
    case SDL_MOUSEMOTION: {
      const SDL_MouseMotionEvent& m = event.motion;
      if (m.which == SDL_TOUCH_MOUSEID || foreign(m.windowID)) {
        break;
      }
      // mouse_down_ decides whether an off-canvas move is clamped as a drag or dropped as a hover.
      pointer(RawInputType::PointerMove, 0, {static_cast<float>(m.x), static_cast<float>(m.y)}, mouse_down_,
              out);
      break;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION: {
      const SDL_TouchFingerEvent& f = event.tfinger;
      if (f.touchId == SDL_MOUSE_TOUCHID || foreign(f.windowID)) {
        break;
      }
      // Finger coordinates are 0..1 across the window.
      const glm::vec2 at = glm::vec2(f.x, f.y) * glm::vec2(context_.window_size());
      if (event.type == SDL_FINGERDOWN) {
        const int id = finger_pointer(f.fingerId, true);
        const std::size_t before = out.size();
        pointer(RawInputType::PointerDown, id, at, true, out);
        if (out.size() == before) {
          // A finger that lands off the canvas gives its number back, so its later motion and lift
          // find no entry and are ignored, even if it slides onto the canvas.
          release_finger(f.fingerId);
        }
      } else if (const int id = finger_pointer(f.fingerId, false); id != 0) {
        if (event.type == SDL_FINGERUP) {
          // The number is already held in id, so the entry can go before the release is reported;
          // the next finger may reuse it.
          release_finger(f.fingerId);
          pointer(RawInputType::PointerUp, id, at, false, out);
        } else {
          // A finger that moves is always down, so leaving the canvas clamps it to the edge.
          pointer(RawInputType::PointerMove, id, at, true, out);
        }
      }
      break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      if (foreign(event.key.windowID)) {
        break;
      }
      std::string name = key_name(event.key.keysym.sym);
      // Keys without a name produce no event, on press or on release.
      if (name.empty()) {
        break;
      }
      RawInputEvent e;
      e.type = event.type == SDL_KEYDOWN ? RawInputType::KeyDown : RawInputType::KeyUp;
      e.key = std::move(name);
      e.repeat = event.key.repeat != 0;
      out.push_back(std::move(e));
      break;
    }
    case SDL_TEXTINPUT: {
      if (foreign(event.text.windowID) || event.text.text[0] == '\0') {
        break;
      }
      RawInputEvent e;
      e.type = RawInputType::TextInput;
      e.text = event.text.text;
      out.push_back(std::move(e));
      break;
    }
    case SDL_WINDOWEVENT: {
      // SDL sends this for any change of size, whether the user or the program made it.
      if (event.window.event != SDL_WINDOWEVENT_SIZE_CHANGED || foreign(event.window.windowID)) {
        break;
      }
      RawInputEvent e;
      e.type = RawInputType::WindowResized;
      // Width and height as SDL gives them, not converted to reference units.
      e.window_size = {event.window.data1, event.window.data2};
      out.push_back(std::move(e));
      break;
    }
    case SDL_QUIT: {
      RawInputEvent e;
      e.type = RawInputType::Quit;
      out.push_back(std::move(e));
      break;
    }
    default:
      break;
  }
}

}  // namespace qb::platform
