/*
 * Feeds hand-built SDL events to an EventPump and checks the events that come out. Most tests call
 * translate through feed, so they don't depend on what SDL has queued; one pushes real events to
 * cover poll_events. The expected positions rely on a 720 by 1280 canvas that maps one to one onto
 * the window. The last test checks key_name alone, whose empty result makes the pump drop a key.
 */
#include "platform/render/EventPump.h"

#include "platform/render/KeyNames.h"
#include "platform/render/RenderContext.h"
#include "platform/render/RenderTestFixture.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstring>

namespace qb::platform {
namespace {

// The window id stays 0 in these helpers, which the pump accepts as its own window. Passing
// SDL_TOUCH_MOUSEID as which marks the event as synthesised from a touch.
SDL_Event mouse_button(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
  SDL_Event e{};
  e.type = type;
  e.button.button = button;
  e.button.which = which;
  e.button.x = x;
  e.button.y = y;
  return e;
}

SDL_Event mouse_motion(int x, int y, Uint32 which = 0) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.which = which;
  e.motion.x = x;
  e.motion.y = y;
  return e;
}

SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
  SDL_Event e{};
  e.type = type;
  // Any id other than SDL_MOUSE_TOUCHID passes as a real touch device.
  e.tfinger.touchId = 1;
  e.tfinger.fingerId = id;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

SDL_Event key(Uint32 type, SDL_Keycode sym, bool repeat = false) {
  SDL_Event e{};
  e.type = type;
  e.key.keysym.sym = sym;
  e.key.repeat = repeat ? 1 : 0;
  return e;
}

class EventPumpTest : public HeadlessTest {
 protected:
  // The base set-up runs before ctx() is used, and the pump keeps a reference to that context.
  void SetUp() override {
    HeadlessTest::SetUp();
    pump_ = std::make_unique<EventPump>(ctx());
  }
  // Every call uses the test's one pump, so presses and finger numbers carry over from one call to
  // the next.
  std::vector<RawInputEvent> feed(std::initializer_list<SDL_Event> events) {
    std::vector<RawInputEvent> out;
    for (const SDL_Event& e : events) pump_->translate(e, out);
    return out;
  }
  std::unique_ptr<EventPump> pump_;
};

TEST_F(EventPumpTest, MouseLeftButtonIsPointerZeroInReferenceUnits) {
  const auto events = feed({mouse_motion(50, 60), mouse_button(SDL_MOUSEBUTTONDOWN, 100, 200),
                            mouse_motion(150, 260), mouse_button(SDL_MOUSEBUTTONUP, 160, 270),
                            mouse_button(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_BUTTON_RIGHT),
                            mouse_button(SDL_MOUSEBUTTONUP, 10, 10)});  // an up with no down
  // Six events go in and four come out: the right button is ignored, and the last release has no
  // accepted press.
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[0].type, RawInputType::PointerMove);
  // The move came before the press, so it is a hover; the move after the press is a drag.
  EXPECT_FALSE(events[0].pressed);
  EXPECT_EQ(events[1].type, RawInputType::PointerDown);
  EXPECT_EQ(events[1].position, glm::vec2(100, 200));
  EXPECT_EQ(events[2].type, RawInputType::PointerMove);
  EXPECT_TRUE(events[2].pressed);
  EXPECT_EQ(events[3].type, RawInputType::PointerUp);
  EXPECT_EQ(events[3].position, glm::vec2(160, 270));
  for (const RawInputEvent& e : events) EXPECT_EQ(e.pointer, 0);
}

TEST_F(EventPumpTest, PressesOffTheCanvasAreDroppedAndDragsAreClamped) {
  const auto events =
      feed({mouse_button(SDL_MOUSEBUTTONDOWN, 800, 100),  // beyond the right edge
            mouse_motion(900, 100),                       // hover off canvas
            mouse_button(SDL_MOUSEBUTTONUP, 800, 100), mouse_button(SDL_MOUSEBUTTONDOWN, 700, 100),
            mouse_motion(900, -50), mouse_button(SDL_MOUSEBUTTONUP, 950, 1400)});
  // The first press, the hover and the release after them leave nothing, since that press was
  // never accepted. The second press starts at x = 700, inside the 720 wide canvas, so its drag
  // and release are kept.
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].type, RawInputType::PointerDown);
  // (900, -50) is clamped on each axis separately, to the top right corner.
  EXPECT_EQ(events[1].position, glm::vec2(720, 0));
  EXPECT_EQ(events[2].type, RawInputType::PointerUp);
  // (950, 1400) ends at the bottom right corner; the release is moved, not lost.
  EXPECT_EQ(events[2].position, glm::vec2(720, 1280));
}

TEST_F(EventPumpTest, FingersBecomeNumberedPointersAndSynthesisedDuplicatesAreSkipped) {
  const auto events = feed({finger(SDL_FINGERDOWN, 77, 0.5f, 0.5f), finger(SDL_FINGERDOWN, 99, 0.25f, 0.75f),
                            mouse_button(SDL_MOUSEBUTTONDOWN, 360, 640, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID),
                            finger(SDL_FINGERMOTION, 99, 0.3f, 0.75f), finger(SDL_FINGERUP, 77, 0.5f, 0.5f),
                            finger(SDL_FINGERDOWN, 55, 0.1f, 0.1f),         // takes the freed number 1
                            finger(SDL_FINGERMOTION, 12345, 0.1f, 0.1f)});  // never went down
  // Seven go in; the mouse press synthesised from a touch and the motion of an unknown finger are
  // dropped.
  ASSERT_EQ(events.size(), 5u);
  EXPECT_EQ(events[0].pointer, 1);
  // Half of 720 and half of 1280.
  EXPECT_EQ(events[0].position, glm::vec2(360, 640));
  EXPECT_EQ(events[1].pointer, 2);
  EXPECT_EQ(events[1].position, glm::vec2(180, 960));
  EXPECT_EQ(events[2].type, RawInputType::PointerMove);
  // Finger 99 keeps number 2 for as long as it is down, whatever other fingers do.
  EXPECT_EQ(events[2].pointer, 2);
  EXPECT_TRUE(events[2].pressed);
  EXPECT_EQ(events[3].type, RawInputType::PointerUp);
  EXPECT_EQ(events[3].pointer, 1);
  // Finger 77 has lifted, so finger 55 takes 1, the lowest free number, although 2 is still in
  // use.
  EXPECT_EQ(events[4].pointer, 1);

  // The opposite duplicate: a touch synthesised from the mouse, recognised by its touch id alone.
  SDL_Event from_mouse = finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f);
  from_mouse.tfinger.touchId = SDL_MOUSE_TOUCHID;
  EXPECT_TRUE(feed({from_mouse}).empty());
}

TEST_F(EventPumpTest, KeysTextResizeAndQuit) {
  SDL_Event text{};
  text.type = SDL_TEXTINPUT;
  // Bytes outside ASCII, to show that text comes through unchanged.
  std::strcpy(text.text.text, "\xc3\xa9t\xc3\xa9");
  SDL_Event resized{};
  resized.type = SDL_WINDOWEVENT;
  resized.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
  resized.window.data1 = 500;
  resized.window.data2 = 900;
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  const auto events = feed({key(SDL_KEYDOWN, SDLK_LEFT), key(SDL_KEYDOWN, SDLK_LEFT, true),
                            key(SDL_KEYUP, SDLK_LEFT), key(SDL_KEYDOWN, SDLK_UNKNOWN), text, resized, quit});
  // Seven go in; SDLK_UNKNOWN has no name and yields nothing.
  ASSERT_EQ(events.size(), 6u);
  EXPECT_EQ(events[0].type, RawInputType::KeyDown);
  EXPECT_EQ(events[0].key, "left");
  EXPECT_FALSE(events[0].repeat);
  // A repeat caused by holding the key is still a KeyDown, told apart only by this flag.
  EXPECT_TRUE(events[1].repeat);
  EXPECT_EQ(events[2].type, RawInputType::KeyUp);
  EXPECT_EQ(events[3].type, RawInputType::TextInput);
  EXPECT_EQ(events[3].text, "\xc3\xa9t\xc3\xa9");
  EXPECT_EQ(events[4].type, RawInputType::WindowResized);
  // The size is passed on as given, unlike pointer positions, which are mapped to the canvas.
  EXPECT_EQ(events[4].window_size, glm::ivec2(500, 900));
  EXPECT_EQ(events[5].type, RawInputType::Quit);
}

TEST_F(EventPumpTest, PollDrainsSdlsQueue) {
  SDL_Event down = mouse_button(SDL_MOUSEBUTTONDOWN, 10, 20);
  SDL_Event up = mouse_button(SDL_MOUSEBUTTONUP, 10, 20);
  SDL_PushEvent(&down);
  SDL_PushEvent(&up);
  // This refers to the pump's own list, which the next poll clears, so its contents are checked
  // before polling again.
  const auto& events = pump_->poll_events();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[1].type, RawInputType::PointerUp);
  // The first poll took everything, so the second finds nothing and doesn't return the old events
  // again.
  EXPECT_TRUE(pump_->poll_events().empty());
  pump_->start_text_input();
  EXPECT_TRUE(pump_->text_input_active());
  pump_->stop_text_input();
  EXPECT_FALSE(pump_->text_input_active());
}

TEST(KeyNames, NamesKeysTheWayGamesAskForThem) {
  struct Case {
    SDL_Keycode code;
    const char* name;
  };
  // Both Return and keypad Enter give "return", so a game asks for one name. An unknown key gives
  // an empty string rather than a placeholder.
  for (const Case& c :
       {Case{SDLK_a, "a"}, Case{SDLK_z, "z"}, Case{SDLK_7, "7"}, Case{SDLK_LEFT, "left"},
        Case{SDLK_RIGHT, "right"}, Case{SDLK_UP, "up"}, Case{SDLK_DOWN, "down"}, Case{SDLK_SPACE, "space"},
        Case{SDLK_ESCAPE, "escape"}, Case{SDLK_RETURN, "return"}, Case{SDLK_KP_ENTER, "return"},
        Case{SDLK_BACKSPACE, "backspace"}, Case{SDLK_F5, "f5"}, Case{SDLK_LSHIFT, "lshift"},
        Case{SDLK_CAPSLOCK, "capslock"}, Case{SDLK_UNKNOWN, ""}}) {
    // The key code is printed on failure to show which case broke.
    EXPECT_EQ(key_name(c.code), c.name) << c.code;
  }
}

}  // namespace
}  // namespace qb::platform
