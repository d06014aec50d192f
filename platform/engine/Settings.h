#pragma once

// Persistent key-value settings of one profile: 32-bit integers, floats and texts by key.
//
// - Each value keeps its type. Reading a key with another type's getter (get_float on an
//   int, get_int on a text...) returns the caller's default, never a converted value.
// - Write-through: every setter that changes the store saves the whole file at once.
//   Settings change rarely (a name, a mode, a volume once the slider is released), so a
//   write per change is cheap and nothing is lost if the app is killed afterwards.
// - Saves are atomic: the new content goes to a temp file in the same folder, is synced,
//   then renamed over the old file and the folder is synced. A crash at any point leaves
//   either the old or the new file, never a mix. Folders are created with mode 0700.
// - A missing file is an empty store. A file that cannot be read or understood (bad JSON,
//   wrong shape, too large) is renamed to "<file>.corrupt-<UTC time>", a warning naming it
//   is logged and the store starts empty. A file whose shape is right but with some entries
//   that cannot be read (wrong or unknown type, missing value) keeps the good entries; the
//   others are left out with a warning, and a copy of the file as it was is kept under the
//   same kind of name. Stale temp files are removed.
// - Failures to save are logged; the values stay in memory and the next save retries.
// - Profile names come from outside (command line, user text): only [A-Za-z0-9_-] with
//   length 1..32 is accepted, so a name can never leave the config folder. Any other name
//   is refused with an error in the log and the "default" profile is used instead.
//
// File layout: {"version":1,"values":{"PlayerName":{"type":"string","value":"Ann"},...}}
// with types "int", "float" and "string".
//
// One Settings per file at a time: two stores on the same file overwrite each other.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace qb::platform {

class Log;

// Roots of the per-user config folder. An empty field counts as unset; relative paths are
// ignored, as the XDG base directory rules ask.
struct ConfigRoots {
  std::string xdg_config_home;  // $XDG_CONFIG_HOME
  std::string home;             // $HOME; $HOME/.config is used when the first is unusable

  static ConfigRoots from_environment();
};

class Settings {
 public:
  // Test seam: called with "after-temp-write", "before-rename" and "after-rename" while
  // saving. Throwing from it simulates a crash at that point: nothing is cleaned up.
  using FaultHook = std::function<void(std::string_view stage)>;

  // In memory only: nothing is read or written.
  explicit Settings(Log& log);
  // Backed by `file`, loaded now. The folder is created on the first save.
  Settings(std::filesystem::path file, Log& log);
  // Backed by default_path(profile). With no usable config folder the store lives in
  // memory only and a warning says so.
  static Settings for_profile(std::string_view profile, Log& log,
                              const ConfigRoots& roots = ConfigRoots::from_environment());
  // Not copyable: two copies would overwrite each other's file.
  Settings(const Settings&) = delete;
  Settings& operator=(const Settings&) = delete;
  Settings(Settings&&) = default;
  Settings& operator=(Settings&&) = default;
  ~Settings() = default;

  static bool valid_profile(std::string_view profile);
  // <config>/quillbox/<profile>/settings.json, where <config> is $XDG_CONFIG_HOME or
  // $HOME/.config. An invalid profile gives the "default" profile's path; nullopt when
  // neither root is usable.
  static std::optional<std::filesystem::path> default_path(
      std::string_view profile, const ConfigRoots& roots = ConfigRoots::from_environment());

  std::int32_t get_int(std::string_view key, std::int32_t fallback = 0) const;
  float get_float(std::string_view key, float fallback = 0.f) const;
  std::string get_string(std::string_view key, std::string_view fallback = {}) const;

  // Replace the key's value (whatever its previous type) and save. Return false when the
  // value is refused (text that is not UTF-8, a float that is not finite; logged, store
  // unchanged) or when saving failed (logged, value kept in memory).
  bool set_int(std::string_view key, std::int32_t value);
  bool set_float(std::string_view key, float value);
  bool set_string(std::string_view key, std::string_view value);

  // Whether the key is stored, with any type.
  bool has(std::string_view key) const;
  // Whether the key is stored with that type: a value of another type counts as absent.
  bool has_int(std::string_view key) const;
  bool has_float(std::string_view key) const;
  bool has_string(std::string_view key) const;
  // Returns whether the key existed; saves when it did.
  bool remove(std::string_view key);
  // Empties the store and saves; returns whether the save succeeded.
  bool remove_all();
  // Writes the store to its file; true in memory mode. Failures are logged.
  bool save();

  std::size_t size() const { return values_.size(); }
  bool persistent() const { return file_.has_value(); }
  const std::optional<std::filesystem::path>& file() const { return file_; }

  void set_fault_injection(FaultHook hook) { fault_ = std::move(hook); }

 private:
  using Value = std::variant<std::int32_t, float, std::string>;

  bool set(std::string_view key, Value value);
  void load();
  void set_aside(const std::string& reason);
  void keep_copy(const std::string& text, const std::vector<std::string>& skipped);
  std::string free_aside_name() const;
  template <typename T>
  bool holds(std::string_view key) const;
  void fault(std::string_view stage) const;

  Log* log_;
  std::optional<std::filesystem::path> file_;
  std::map<std::string, Value, std::less<>> values_;
  FaultHook fault_;
};

}  // namespace qb::platform
