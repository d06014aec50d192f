#pragma once
// The profile's settings keys, each with the type of its value, and the few readings of them that
// several scenes share. Code reads and writes these keys through here, never by a literal.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/engine/Settings.h"

namespace qb::shell {

// A settings key whose value has type T (std::string or std::int32_t).
template <class T>
struct SettingKey {
  std::string_view name;
};

inline constexpr SettingKey<std::string> kPlayerName{"PlayerName"};  // the nickname
inline constexpr SettingKey<std::string> kGameMode{"GameMode"};      // "SP" or "MP"
inline constexpr SettingKey<std::int32_t> kSoundVolume{"SoundVolume"};  // 1 on, 0 off

inline std::string get(const platform::Settings& s, SettingKey<std::string> key) {
  return s.get_string(key.name);
}
inline bool set(platform::Settings& s, SettingKey<std::string> key, std::string_view value) {
  return s.set_string(key.name, value);
}
inline std::int32_t get(const platform::Settings& s, SettingKey<std::int32_t> key) { return s.get_int(key.name); }
inline bool set(platform::Settings& s, SettingKey<std::int32_t> key, std::int32_t value) {
  return s.set_int(key.name, value);
}

// The stored game mode; anything but "MP" (absent included) is single player.
enum class GameMode { SinglePlayer, Online };
inline constexpr std::string_view kSinglePlayerText = "SP";
inline constexpr std::string_view kOnlineText = "MP";

inline GameMode game_mode(const platform::Settings& s) {
  return get(s, kGameMode) == kOnlineText ? GameMode::Online : GameMode::SinglePlayer;
}
inline bool online(const platform::Settings& s) { return game_mode(s) == GameMode::Online; }
inline void set_game_mode(platform::Settings& s, GameMode mode) {
  set(s, kGameMode, mode == GameMode::Online ? kOnlineText : kSinglePlayerText);
}

// The nickname, empty when none is stored. An empty stored text counts as none, so the nickname
// panel shows again rather than leaving the player nameless.
inline std::string nickname(const platform::Settings& s) { return get(s, kPlayerName); }
inline bool has_nickname(const platform::Settings& s) { return !nickname(s).empty(); }

}  // namespace qb::shell
