#pragma once

#include <cstdint>
#include <string>

namespace qb::platform {

// The engine-facing name of an SDL keycode: letters and digits as themselves ("a", "7"),
// others by table ("left", "space", "escape", "return", "backspace", "f1", "lshift", ...),
// anything else as SDL's own name in lower case with spaces as underscores. Empty for
// SDLK_UNKNOWN.
std::string key_name(std::int32_t sdl_keycode);

}  // namespace qb::platform
