/*
 * Keeps typed values in a sorted map and mirrors the whole map to one JSON file. Construction with
 * a path runs load(), which fills the map, moves an unusable file away through set_aside(), or
 * keeps a copy through keep_copy() when just some entries fail. The setters go through set(),
 * which saves after a change. An empty file_ means memory only; set_aside() and keep_copy() also
 * empty it when they cannot preserve the old content, so that later saves do not overwrite it.
 */
#include "platform/engine/Settings.h"

#include "platform/engine/AtomicFile.h"
#include "platform/engine/Log.h"
#include "platform/engine/UniqueFd.h"

#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cassert>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <system_error>
#include <vector>

namespace qb::platform {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

constexpr int kFormatVersion = 1;
constexpr std::string_view kDefaultProfile = "default";
constexpr std::size_t kMaxProfileLength = 32;
// Settings are a few hundred bytes; anything past this is not a file we wrote.
constexpr std::size_t kMaxFileBytes = std::size_t{1} << 20;
constexpr std::size_t kMaxKeyInMessage = 64;

std::string errno_text(int err) { return std::error_code(err, std::generic_category()).message(); }

// Keys and names from outside end up in log lines: keep them short and on one line.
std::string shorten(std::string_view text) {
  // Counts bytes, not characters: a key of 70 bytes gives its first 64 followed by "...".
  std::string out(text.substr(0, kMaxKeyInMessage));
  // Where char is signed, bytes from 0x80 up are negative and would compare below 0x20; the cast
  // keeps UTF-8 letters from turning into '?'.
  std::replace_if(out.begin(), out.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; }, '?');
  if (text.size() > kMaxKeyInMessage) out += "...";
  return out;
}

// Gives eight digits, T, six digits and Z, 16 characters without spaces or colons. Its resolution
// is one second, so free_aside_name() still has to tell apart files set aside within the same
// second.
std::string utc_stamp() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  ::gmtime_r(&now, &tm);
  std::array<char, 32> buf{};
  const std::size_t n = std::strftime(buf.data(), buf.size(), "%Y%m%dT%H%M%SZ", &tm);
  return {buf.data(), n};
}

bool absolute_dir(const std::string& path) { return !path.empty() && fs::path(path).is_absolute(); }

// One entry per alternative of Settings::Value, in the same order.
template <typename Value>
struct TypeEntry {
  std::string_view name;
  // Reads the "value" member of an entry; nullopt (with `why` set) when it does not fit.
  std::optional<Value> (*read)(const json& j, std::string& why);
};

// The parser stores non-negative integers as unsigned, and is_number_integer() is true for those
// as well, so the unsigned case is tested first; read as int64, a huge value could wrap into
// range. 2147483648 takes the first branch, exceeds 2147483647 and falls through to the range
// message, while 7.5 is a floating number and gets "not an integer".
template <typename Value>
std::optional<Value> read_int(const json& j, std::string& why) {
  constexpr auto lo = std::numeric_limits<std::int32_t>::min();
  constexpr auto hi = std::numeric_limits<std::int32_t>::max();
  if (j.is_number_unsigned()) {
    const auto v = j.get<std::uint64_t>();
    if (v <= static_cast<std::uint64_t>(hi)) return Value(static_cast<std::int32_t>(v));
  } else if (j.is_number_integer()) {
    const auto v = j.get<std::int64_t>();
    if (v >= lo && v <= hi) return Value(static_cast<std::int32_t>(v));
  } else {
    why = "value is not an integer";
    return std::nullopt;
  }
  why = "integer out of 32-bit range";
  return std::nullopt;
}

// Accepts whole numbers too, so a "float" entry holding 2 loads as 2.0. The range is tested before
// the cast because converting a double beyond the float range is undefined: 1e300 is a finite
// double but far above the float maximum of about 3.4e38.
template <typename Value>
std::optional<Value> read_float(const json& j, std::string& why) {
  if (!j.is_number()) {
    why = "value is not a number";
    return std::nullopt;
  }
  const auto v = j.get<double>();
  if (!std::isfinite(v) || std::fabs(v) > static_cast<double>(std::numeric_limits<float>::max())) {
    why = "number out of float range";
    return std::nullopt;
  }
  return Value(static_cast<float>(v));
}

template <typename Value>
std::optional<Value> read_string(const json& j, std::string& why) {
  if (!j.is_string()) {
    why = "value is not a text";
    return std::nullopt;
  }
  return Value(j.get<std::string>());
}

// save() picks an entry by the variant's index and load() searches by name, so a new alternative
// in Settings::Value needs its entry at the same position here. Value is a parameter because the
// real type is private to Settings and cannot be named outside its members.
template <typename Value>
constexpr std::array<TypeEntry<Value>, 3> kTypes{{
    {"int", &read_int<Value>},
    {"float", &read_float<Value>},
    {"string", &read_string<Value>},
}};

// What nlohmann can write: dump() throws on text that is not UTF-8.
bool is_utf8(std::string_view text) {
  // Asks the library itself, so what passes here is what save() can dump. Both keys and text
  // values go through it before they reach the store.
  try {
    (void)json(std::string(text)).dump();
    return true;
  } catch (const json::type_error&) {
    return false;
  }
}

}  // namespace

ConfigRoots ConfigRoots::from_environment() {
  ConfigRoots roots;
  // getenv() returns null for an unset variable, and a string must not be built from null; the
  // field then stays empty, which counts as unset.
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME")) roots.xdg_config_home = xdg;
  if (const char* home = std::getenv("HOME")) roots.home = home;
  return roots;
}

Settings::Settings(Log& log) : log_(&log) {}

Settings::Settings(fs::path file, Log& log) : log_(&log), file_(std::move(file)) {
  // A path ending in a slash, such as "settings/", has no file name and is caught here in builds
  // with assertions.
  assert(!file_->empty() && file_->has_filename() && "Settings needs a file name");
  load();
}

// Only reports a bad name; the switch to the default profile happens in default_path(), which
// checks the name again. The caller therefore gets a working store either way.
Settings Settings::for_profile(std::string_view profile, Log& log, const ConfigRoots& roots) {
  if (!valid_profile(profile)) {
    log.error("refused profile name '{}' (use 1 to {} of A-Z a-z 0-9 _ -); using profile '{}'",
              shorten(profile), kMaxProfileLength, kDefaultProfile);
  }
  auto path = default_path(profile, roots);
  if (!path) {
    log.warn("no usable config folder (XDG_CONFIG_HOME and HOME are unset or relative): "
             "settings are kept in memory only and will be lost on exit");
    return Settings(log);
  }
  return Settings(std::move(*path), log);
}

// Spells out the ASCII ranges because isalnum() depends on the locale and is undefined for
// negative chars. The length is in bytes. Neither '.' nor '/' passes, so "..", "a/b" and "/etc"
// are all refused.
bool Settings::valid_profile(std::string_view profile) {
  return !profile.empty() && profile.size() <= kMaxProfileLength &&
         std::all_of(profile.begin(), profile.end(), [](char c) {
           return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                  c == '_' || c == '-';
         });
}

// An unusable first root falls through to the second: "relative/cfg" with home "/home/ann" gives a
// path under /home/ann/.config.
std::optional<fs::path> Settings::default_path(std::string_view profile, const ConfigRoots& roots) {
  fs::path base;
  if (absolute_dir(roots.xdg_config_home)) {
    base = roots.xdg_config_home;
  } else if (absolute_dir(roots.home)) {
    base = fs::path(roots.home) / ".config";
  } else {
    return std::nullopt;
  }
  const std::string_view name = valid_profile(profile) ? profile : kDefaultProfile;
  return base / "quillbox" / name / "settings.json";
}

// The map's transparent comparison lets find() take the string_view without building a string.
// get_if() gives null for another type, so a missing key and a mistyped one both end at the
// fallback; the other getters work the same way.
std::int32_t Settings::get_int(std::string_view key, std::int32_t fallback) const {
  const auto it = values_.find(key);
  const auto* v = it == values_.end() ? nullptr : std::get_if<std::int32_t>(&it->second);
  return v ? *v : fallback;
}

float Settings::get_float(std::string_view key, float fallback) const {
  const auto it = values_.find(key);
  const auto* v = it == values_.end() ? nullptr : std::get_if<float>(&it->second);
  return v ? *v : fallback;
}

std::string Settings::get_string(std::string_view key, std::string_view fallback) const {
  const auto it = values_.find(key);
  const auto* v = it == values_.end() ? nullptr : std::get_if<std::string>(&it->second);
  return v ? *v : std::string(fallback);
}

bool Settings::set_int(std::string_view key, std::int32_t value) { return set(key, value); }

bool Settings::set_float(std::string_view key, float value) {
  // JSON has no NaN or infinity. The library would write null, which read_float() refuses on the
  // next load, so the value would be lost then.
  if (!std::isfinite(value)) {
    log_->warn("settings: refused non-finite value for '{}'", shorten(key));
    return false;
  }
  return set(key, value);
}

bool Settings::set_string(std::string_view key, std::string_view value) {
  if (!is_utf8(value)) {
    log_->warn("settings: refused text for '{}': not valid UTF-8", shorten(key));
    return false;
  }
  return set(key, std::string(value));
}

// The common end of all setters; value checks that depend on the type are done before the call,
// the key check here.
bool Settings::set(std::string_view key, Value value) {
  assert(!key.empty() && "settings keys are never empty");
  if (!is_utf8(key)) {
    log_->warn("settings: refused a key that is not valid UTF-8");
    return false;
  }
  const auto it = values_.find(key);
  // Comparing variants compares the type as well: int 2 over a stored float 2 is a change and is
  // saved, while int 2 over int 2 returns without touching the file.
  if (it != values_.end() && it->second == value) return true;
  if (it != values_.end()) {
    it->second = std::move(value);
  } else {
    values_.emplace(std::string(key), std::move(value));
  }
  return save();
}

bool Settings::has(std::string_view key) const { return values_.find(key) != values_.end(); }

template <typename T>
bool Settings::holds(std::string_view key) const {
  const auto it = values_.find(key);
  return it != values_.end() && std::holds_alternative<T>(it->second);
}

bool Settings::has_int(std::string_view key) const { return holds<std::int32_t>(key); }
bool Settings::has_float(std::string_view key) const { return holds<float>(key); }
bool Settings::has_string(std::string_view key) const { return holds<std::string>(key); }

// The result tells whether the key was there, not whether the save worked; a failed save shows up
// in the log alone.
bool Settings::remove(std::string_view key) {
  const auto it = values_.find(key);
  if (it == values_.end()) return false;
  values_.erase(it);
  save();
  return true;
}

// Saves even when the store was already empty, which leaves a file with an empty "values" object.
bool Settings::remove_all() {
  values_.clear();
  return save();
}

void Settings::fault(std::string_view stage) const {
  // Calling an empty std::function throws, and outside tests no hook needs to be set.
  if (fault_) fault_(stage);
}

// Builds the complete text in memory first, so a refusal for size leaves the old file as it was.
bool Settings::save() {
  if (!file_) return true;
  const fs::path& target = *file_;

  json values = json::object();
  for (const auto& [key, value] : values_) {
    json entry;
    // Index 0 gives "int", 1 "float" and 2 "string", following the order of the alternatives in
    // Value.
    entry["type"] = kTypes<Value>[value.index()].name;
    // A float is held as a double in the JSON, so 0.1f is written as 0.10000000149011612; casting
    // that back on load gives exactly 0.1f again.
    std::visit([&](const auto& v) { entry["value"] = v; }, value);
    values[key] = std::move(entry);
  }
  const std::string text = json{{"version", kFormatVersion}, {"values", std::move(values)}}.dump(2) + "\n";
  // load() uses the same limit: a bigger file would be written now and set aside at the next
  // start.
  if (text.size() > kMaxFileBytes) {
    log_->error("settings: not saving '{}': {} bytes is over the {} byte limit", target.string(),
                text.size(), kMaxFileBytes);
    return false;
  }

  const AtomicWrite w =
      write_file_atomically(target.string(), text, [this](std::string_view stage) { fault(stage); });
  if (!w.ok) {
    log_->warn("settings: not saving '{}': {}", target.string(), w.error);
    return false;
  }
  // The new content is in place, so this still counts as a success for the caller.
  if (!w.warning.empty()) log_->warn("settings: saved '{}' but {}", target.string(), w.warning);
  return true;
}

// Runs from the constructor and needs file_ to be set. values_ is assigned near the end, so each
// early return leaves the store empty.
void Settings::load() {
  const fs::path& target = *file_;
  fs::path dir = target.parent_path();
  // A bare "settings.json" has an empty parent path, which cannot be listed; "." names the folder
  // it stands for.
  if (dir.empty()) dir = ".";

  // Temp files left by a save that never reached its rename.
  std::error_code ec;
  // With error codes instead of exceptions, a folder that does not exist yet just skips the loop.
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    if (!is_atomic_temp_of(target.string(), it->path().filename().string())) continue;
    // A separate code, because the loop stops on `ec`: one temp file that cannot be removed must
    // not end the clean-up of the others.
    std::error_code rm_ec;
    if (fs::remove(it->path(), rm_ec)) log_->info("settings: removed stale temp file '{}'", it->path().string());
  }

  // O_NONBLOCK so a FIFO in the way cannot hang start-up; it changes nothing for files.
  UniqueFd fd(::open(target.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!fd.valid()) {
    const int err = errno;
    // ENOTDIR means a part of the path is a plain file, so no settings can exist there. Both cases
    // are a normal empty store without a log line; if the folder cannot be made, the first save
    // reports it.
    if (err == ENOENT || err == ENOTDIR) return;
    set_aside("cannot open it: " + errno_text(err));
    return;
  }
  struct stat st {};
  // Asks about the open descriptor rather than the path, so the checks concern the very file that
  // is read below.
  if (::fstat(fd.get(), &st) != 0) {
    set_aside("cannot stat it: " + errno_text(errno));
    return;
  }
  // Opening a folder read-only succeeds, so this is where a folder in place of the file is
  // noticed.
  if (!S_ISREG(st.st_mode)) {
    set_aside("it is not a regular file");
    return;
  }
  if (static_cast<std::uint64_t>(st.st_size) > kMaxFileBytes) {
    set_aside("it is larger than " + std::to_string(kMaxFileBytes) + " bytes");
    return;
  }

  std::string text;
  std::array<char, 4096> buf{};
  for (;;) {
    const ssize_t n = ::read(fd.get(), buf.data(), buf.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      set_aside("read failed: " + errno_text(errno));
      return;
    }
    if (n == 0) break;
    text.append(buf.data(), static_cast<std::size_t>(n));
    // Checked again while reading, since the file may have grown after fstat() gave its size.
    if (text.size() > kMaxFileBytes) {
      set_aside("it is larger than " + std::to_string(kMaxFileBytes) + " bytes");
      return;
    }
  }
  fd.reset();

  json doc;
  try {
    doc = json::parse(text);
  } catch (const json::parse_error& e) {
    set_aside(std::string("not valid JSON: ") + e.what());
    return;
  }
  if (!doc.is_object()) {
    set_aside("the top level is not an object");
    return;
  }
  const auto version = doc.find("version");
  // The library compares 1.0 and 1 as equal, so the integer test is what refuses a fractional
  // spelling of the version.
  if (version == doc.end() || !version->is_number_integer() || *version != kFormatVersion) {
    set_aside("missing or unsupported \"version\" (this build reads version " +
              std::to_string(kFormatVersion) + ")");
    return;
  }
  const auto values = doc.find("values");
  if (values == doc.end() || !values->is_object()) {
    set_aside("\"values\" is missing or not an object");
    return;
  }

  // A bad entry costs only itself: the good ones are kept, and a copy of the file as it was is
  // kept beside it, since the next save leaves the bad entries out.
  std::map<std::string, Value, std::less<>> loaded;
  std::vector<std::string> skipped;
  for (const auto& item : values->items()) {
    const std::string& key = item.key();
    const json& entry = item.value();
    std::string why;
    std::optional<Value> parsed;
    // Names declared in an if condition stay visible in the later else branches, so the last
    // branch can use both `type` and `value`. Exactly one path sets `parsed`; the others leave a
    // reason in `why`.
    if (!entry.is_object()) {
      why = "not an object";
    } else if (const auto type = entry.find("type"); type == entry.end() || !type->is_string()) {
      why = "\"type\" is missing or not a text";
    } else if (const auto value = entry.find("value"); value == entry.end()) {
      why = "\"value\" is missing";
    } else {
      const auto& type_name = type->get_ref<const std::string&>();
      const auto* kind = std::find_if(kTypes<Value>.begin(), kTypes<Value>.end(),
                                      [&](const auto& t) { return t.name == type_name; });
      if (kind == kTypes<Value>.end()) {
        why = "unknown type '" + shorten(type_name) + "'";
      } else {
        parsed = kind->read(*value, why);
      }
    }
    // set() requires a non-empty key, so an entry under "" is dropped even when its value reads
    // well, and this reason replaces any earlier one.
    if (key.empty()) {
      parsed.reset();
      why = "empty key";
    }
    if (!parsed) {
      skipped.push_back("'" + shorten(key) + "': " + why);
      continue;
    }
    loaded.emplace(key, std::move(*parsed));
  }
  // Reached even when every entry was skipped: the store is then empty, but the file stays in
  // place and is copied, not moved.
  values_ = std::move(loaded);
  if (!skipped.empty()) keep_copy(text, skipped);
}

// Writes the text as it was read, so the copy has the file's original bytes. Unlike set_aside(),
// it leaves the settings file where it is, to be replaced by the next save.
void Settings::keep_copy(const std::string& text, const std::vector<std::string>& skipped) {
  std::string reasons;
  for (const std::string& s : skipped) reasons += (reasons.empty() ? "" : "; ") + s;
  const std::string copy = free_aside_name();
  const AtomicWrite written = write_file_atomically(copy, text);
  const std::string& error = written.error;
  if (!written.ok) {
    // Without a copy the next save would lose the entries for good: keep the file as it is.
    log_->error("settings file '{}' has {} unreadable entr{} ({}) and no copy could be kept ({}); "
                "using the others, kept in memory only this session",
                file_->string(), skipped.size(), skipped.size() == 1 ? "y" : "ies", reasons, error);
    // From here on save() returns true without writing. The log line above needs file_, so the
    // reset comes after it.
    file_.reset();
    return;
  }
  log_->warn("settings file '{}': {} unreadable entr{} left out ({}); the file as it was is kept as '{}'",
             file_->string(), skipped.size(), skipped.size() == 1 ? "y" : "ies", reasons, copy);
}

// Tries the stamped name, then the same with "-2", "-3" and so on. symlink_status() does not
// follow links, so a dangling link counts as taken. When the query itself fails the search stops,
// and the rename or write that follows reports the trouble.
std::string Settings::free_aside_name() const {
  const std::string base = file_->string() + ".corrupt-" + utc_stamp();
  std::string aside = base;
  std::error_code ec;
  for (int n = 2; n < 1000; ++n) {
    const auto type = fs::symlink_status(aside, ec).type();
    if (type == fs::file_type::not_found || type == fs::file_type::none) break;
    aside = base + "-" + std::to_string(n);
  }
  return aside;
}

void Settings::set_aside(const std::string& reason) {
  const fs::path& target = *file_;
  const std::string aside = free_aside_name();
  // A rename needs no read access to the content and works on folders and FIFOs too, so it suits
  // each reason load() passes. It replaces an existing file of the target name, hence the search
  // for a free one.
  if (::rename(target.c_str(), aside.c_str()) != 0) {
    const int err = errno;
    // Saving would destroy the only copy of whatever the file holds: leave it alone.
    log_->error("settings file '{}' is unreadable ({}) and could not be kept aside ({}); "
                "using defaults, kept in memory only this session",
                target.string(), reason, errno_text(err));
    // `target` refers into file_, so this must follow the last use of it.
    file_.reset();
    return;
  }
  log_->warn("settings file '{}' is unreadable ({}); kept aside as '{}', using defaults",
             target.string(), reason, aside);
}

}  // namespace qb::platform
