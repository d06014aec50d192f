/*
 * Turns SDL keycodes into short, stable text names. Letters and digits are answered directly, then
 * a fixed table is consulted, and what remains is derived from SDL's own name. The order matters,
 * since a table entry overrides the name SDL would give.
 */
#include "platform/render/KeyNames.h"

#include <SDL2/SDL.h>

#include <cctype>
#include <unordered_map>

namespace qb::platform {
namespace {

// Built on the first call and shared afterwards. Both enter keys map to "return", so a name cannot
// always be turned back into one keycode.
const std::unordered_map<SDL_Keycode, const char*>& named_keys() {
  static const std::unordered_map<SDL_Keycode, const char*> table{
      {SDLK_LEFT, "left"},     {SDLK_RIGHT, "right"},     {SDLK_UP, "up"},
      {SDLK_DOWN, "down"},     {SDLK_SPACE, "space"},     {SDLK_ESCAPE, "escape"},
      {SDLK_RETURN, "return"}, {SDLK_KP_ENTER, "return"}, {SDLK_BACKSPACE, "backspace"},
      {SDLK_TAB, "tab"},       {SDLK_DELETE, "delete"},   {SDLK_HOME, "home"},
      {SDLK_END, "end"},       {SDLK_PAGEUP, "pageup"},   {SDLK_PAGEDOWN, "pagedown"},
      {SDLK_LSHIFT, "lshift"}, {SDLK_RSHIFT, "rshift"},   {SDLK_LCTRL, "lctrl"},
      {SDLK_RCTRL, "rctrl"},   {SDLK_LALT, "lalt"},       {SDLK_RALT, "ralt"},
      {SDLK_F1, "f1"},         {SDLK_F2, "f2"},           {SDLK_F3, "f3"},
      {SDLK_F4, "f4"},         {SDLK_F5, "f5"},           {SDLK_F6, "f6"},
      {SDLK_F7, "f7"},         {SDLK_F8, "f8"},           {SDLK_F9, "f9"},
      {SDLK_F10, "f10"},       {SDLK_F11, "f11"},         {SDLK_F12, "f12"},
      {SDLK_AC_BACK, "back"},  {SDLK_MINUS, "minus"},     {SDLK_EQUALS, "equals"},
      {SDLK_PERIOD, "period"}, {SDLK_COMMA, "comma"},     {SDLK_SLASH, "slash"},
  };
  return table;
}

}  // namespace

std::string key_name(std::int32_t sdl_keycode) {
  // SDL uses the character code as the keycode for these keys, so the code is the name: 97 gives
  // "a".
  if ((sdl_keycode >= 'a' && sdl_keycode <= 'z') || (sdl_keycode >= '0' && sdl_keycode <= '9')) {
    return std::string(1, static_cast<char>(sdl_keycode));
  }
  const auto& table = named_keys();
  // Without the table, left shift would fall through to SDL's "Left Shift" and come out as
  // "left_shift" instead of "lshift".
  if (auto it = table.find(sdl_keycode); it != table.end()) {
    return it->second;
  }
  if (sdl_keycode == SDLK_UNKNOWN) {
    return {};
  }
  // Copied at once, because SDL may reuse the returned buffer on its next call.
  std::string name = SDL_GetKeyName(sdl_keycode);
  for (char& c : name) {
    // "Keypad 1" becomes "keypad_1". The cast to unsigned char is needed because std::tolower is
    // undefined for negative values, which bytes of non-ASCII names can be.
    c = c == ' ' ? '_' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return name;
}

}  // namespace qb::platform
