/*
 * Checks the settings store against real files in fresh temporary folders. Most tests write
 * through one Settings, then open another on the same file, so what they compare has been through
 * the disk. Parameterized suites cover a crash at each save stage, files that are unusable as a
 * whole and files with one bad entry; for these the log and the ".corrupt-" files beside the
 * original are checked as well. The profile tests at the end use no fixture and pass their own
 * config roots, which keeps them away from the user's settings.
 */
#include "platform/engine/Settings.h"

#include "platform/engine/Log.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <spdlog/sinks/null_sink.h>

#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>
#include <stdexcept>

namespace qb::platform {
namespace {

namespace fs = std::filesystem;

// Drops console output; the tests read messages back through the Log object itself.
LogOptions quiet() {
  LogOptions options;
  options.console = std::make_shared<spdlog::sinks::null_sink_mt>();
  return options;
}

// Writes by length and in binary mode, so NUL bytes and odd encodings in the bad-file cases reach
// the disk unchanged.
void write_file(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Names in `dir` starting with `prefix`.
std::vector<fs::path> files_starting(const fs::path& dir, std::string_view prefix) {
  std::vector<fs::path> found;
  for (const auto& entry : fs::directory_iterator(dir)) {
    // rfind() from position 0 can match at the start alone, which makes this a prefix test.
    if (entry.path().filename().string().rfind(prefix, 0) == 0) found.push_back(entry.path());
  }
  return found;
}

// Gives each test its own folder and a path in it where no file exists yet, so a store opened on
// file_ starts out empty unless the test writes something first.
class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp() replaces the six X in place, so it needs a writable string, and dir_ is taken from
    // it afterwards.
    std::string name = (fs::temp_directory_path() / "qb-settings-XXXXXX").string();
    ASSERT_NE(::mkdtemp(name.data()), nullptr);
    dir_ = name;
    file_ = dir_ / "settings.json";
  }
  void TearDown() override { fs::remove_all(dir_); }

  Log log_{"player", quiet()};
  fs::path dir_;
  fs::path file_;
};

// The inner block destroys the first store before the second opens, so the values compared below
// can come from nowhere but the file.
TEST_F(SettingsTest, ValuesOfEachTypeSurviveReopening) {
  {
    Settings s(file_, log_);
    EXPECT_TRUE(s.set_string("PlayerName", "Zoë 🎈"));
    EXPECT_TRUE(s.set_string("GameMode", "MP"));
    EXPECT_TRUE(s.set_string("Motto", ""));
    EXPECT_TRUE(s.set_int("SoundVolume", 70));
    // The two ends of the 32-bit range take different branches of read_int(): the largest is
    // parsed as unsigned, the smallest as signed.
    EXPECT_TRUE(s.set_int("highscore", std::numeric_limits<std::int32_t>::max()));
    EXPECT_TRUE(s.set_int("lowest", std::numeric_limits<std::int32_t>::min()));
    EXPECT_TRUE(s.set_float("Sensitivity", 0.1f));
    EXPECT_TRUE(s.set_float("Whole", 2.f));
    // The smallest positive float would become 0 if the written text lost precision.
    EXPECT_TRUE(s.set_float("Tiny", std::numeric_limits<float>::denorm_min()));
  }
  Settings s(file_, log_);
  EXPECT_EQ(s.size(), 9u);
  EXPECT_EQ(s.get_string("PlayerName"), "Zoë 🎈");
  EXPECT_EQ(s.get_string("GameMode"), "MP");
  EXPECT_TRUE(s.has("Motto"));
  // With "unset" as fallback, an empty result proves that the empty text was stored and not merely
  // missing.
  EXPECT_EQ(s.get_string("Motto", "unset"), "");
  EXPECT_EQ(s.get_int("SoundVolume"), 70);
  EXPECT_EQ(s.get_int("highscore"), std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(s.get_int("lowest"), std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(s.get_float("Sensitivity"), 0.1f);
  // A float that happens to be whole must stay a float, not come back as an int.
  EXPECT_EQ(s.get_float("Whole"), 2.f);
  EXPECT_EQ(s.get_int("Whole", -1), -1);
  EXPECT_EQ(s.get_float("Tiny"), std::numeric_limits<float>::denorm_min());

  const auto doc = nlohmann::json::parse(read_file(file_));
  EXPECT_EQ(doc["version"], 1);
  EXPECT_EQ(doc["values"]["PlayerName"], (nlohmann::json{{"type", "string"}, {"value", "Zoë 🎈"}}));
  EXPECT_EQ(doc["values"]["SoundVolume"], (nlohmann::json{{"type", "int"}, {"value", 70}}));
  EXPECT_EQ(doc["values"]["Whole"]["type"], "float");
  // Nothing was logged at all, so opening a file that does not exist yet is silent too.
  EXPECT_TRUE(log_.lines().empty());
}

// The fallbacks differ from what a conversion would give: reading the int 70 as a float must
// return -1, not 70.
TEST_F(SettingsTest, AbsentKeysAndOtherTypesReadTheDefault) {
  Settings s(file_, log_);
  ASSERT_TRUE(s.set_int("SoundVolume", 70));
  ASSERT_TRUE(s.set_float("Speed", 1.5f));
  ASSERT_TRUE(s.set_string("GameMode", "SP"));

  EXPECT_EQ(s.get_int("missing"), 0);
  EXPECT_EQ(s.get_float("missing"), 0.f);
  EXPECT_EQ(s.get_string("missing"), "");
  EXPECT_EQ(s.get_int("missing", 5), 5);
  EXPECT_EQ(s.get_string("missing", "Ann"), "Ann");

  EXPECT_EQ(s.get_float("SoundVolume", -1.f), -1.f);
  EXPECT_EQ(s.get_string("SoundVolume", "x"), "x");
  EXPECT_EQ(s.get_int("Speed", -1), -1);
  EXPECT_EQ(s.get_string("Speed"), "");
  EXPECT_EQ(s.get_int("GameMode"), 0);
  EXPECT_EQ(s.get_float("GameMode", 3.f), 3.f);

  // Setting another type replaces the value and its type.
  ASSERT_TRUE(s.set_string("SoundVolume", "loud"));
  EXPECT_EQ(s.get_int("SoundVolume", -1), -1);
  // Opens the file a second time while `s` is still alive; this works because the setter has
  // already saved and the new store just reads.
  EXPECT_EQ(Settings(file_, log_).get_string("SoundVolume"), "loud");
}

// Each block opens the file anew, so a removal that stayed in memory would show up in the next
// one.
TEST_F(SettingsTest, RemoveAndRemoveAllPersist) {
  {
    Settings s(file_, log_);
    s.set_int("a", 1);
    s.set_int("b", 2);
    s.set_string("c", "three");
    EXPECT_TRUE(s.remove("a"));
    // The key is gone by now, so the second call reports false and saves nothing.
    EXPECT_FALSE(s.remove("a"));
    EXPECT_FALSE(s.has("a"));
  }
  {
    Settings s(file_, log_);
    EXPECT_FALSE(s.has("a"));
    EXPECT_TRUE(s.has("b"));
    EXPECT_TRUE(s.has("c"));
    EXPECT_TRUE(s.remove_all());
    EXPECT_EQ(s.size(), 0u);
  }
  EXPECT_EQ(Settings(file_, log_).size(), 0u);
}

// Neither folder exists at first; the first save of each store creates its own.
TEST_F(SettingsTest, StoresOnTwoFilesAreIndependent) {
  Log other_log("friend", quiet());
  Settings master(dir_ / "master" / "settings.json", log_);
  Settings guest(dir_ / "friend" / "settings.json", other_log);
  master.set_string("PlayerName", "Ann");
  guest.set_string("PlayerName", "Bo");
  guest.set_int("highscore", 9);

  EXPECT_EQ(master.get_string("PlayerName"), "Ann");
  EXPECT_FALSE(master.has("highscore"));
  EXPECT_EQ(Settings(dir_ / "master" / "settings.json", log_).get_string("PlayerName"), "Ann");
  EXPECT_EQ(Settings(dir_ / "friend" / "settings.json", other_log).get_int("highscore"), 9);
}

TEST_F(SettingsTest, InMemoryStoreWritesNothing) {
  Settings s(log_);
  EXPECT_FALSE(s.persistent());
  EXPECT_TRUE(s.set_int("highscore", 12));
  EXPECT_EQ(s.get_int("highscore"), 12);
  // In memory mode a save counts as successful, and the empty folder below shows that it wrote
  // nothing.
  EXPECT_TRUE(s.save());
  EXPECT_TRUE(fs::is_empty(dir_));
}

// Two missing levels are used so that the mode is checked on the intermediate folder as well as on
// the last one.
TEST_F(SettingsTest, CreatesMissingFoldersPrivately) {
  const fs::path file = dir_ / "a" / "b" / "settings.json";
  Settings s(file, log_);
  EXPECT_FALSE(fs::exists(dir_ / "a"));  // nothing is created until there is something to save
  ASSERT_TRUE(s.set_int("SoundVolume", 3));
  for (const fs::path& folder : {dir_ / "a", dir_ / "a" / "b"}) {
    struct stat st {};
    ASSERT_EQ(::stat(folder.c_str(), &st), 0) << folder;
    // The mask drops the file type bits from st_mode and leaves the permissions to compare.
    EXPECT_EQ(st.st_mode & 0777, 0700u) << folder;
  }
  EXPECT_EQ(Settings(file, log_).get_int("SoundVolume"), 3);
}

// A plain file stands where the folder should be. Loading gets ENOTDIR and treats it as a missing
// file, so the first complaint comes from the save.
TEST_F(SettingsTest, FailedSaveKeepsValuesInMemoryAndSaysWhy) {
  write_file(dir_ / "blocker", "a file where a folder should be");
  Settings s(dir_ / "blocker" / "settings.json", log_);
  EXPECT_FALSE(s.set_string("PlayerName", "Ann"));
  EXPECT_EQ(s.get_string("PlayerName"), "Ann");
  EXPECT_TRUE(log_.contains("not saving"));
  EXPECT_TRUE(log_.contains("blocker"));
}

TEST_F(SettingsTest, RefusesTextThatIsNotUtf8AndNonFiniteFloats) {
  Settings s(file_, log_);
  // Good values go in first, so that the refusals below can be shown to leave them alone.
  ASSERT_TRUE(s.set_float("Speed", 1.f));
  ASSERT_TRUE(s.set_string("PlayerName", "Ann"));
  EXPECT_FALSE(s.set_float("Speed", std::nanf("")));
  EXPECT_FALSE(s.set_float("Speed", std::numeric_limits<float>::infinity()));
  // The byte 0xff does not occur in UTF-8 at all.
  EXPECT_FALSE(s.set_string("PlayerName", "\xff\xfe"));
  EXPECT_FALSE(s.set_string("PlayerName", "\xc0\xaf"));  // overlong '/'
  // An int has no text to check, so this reaches the key check in set().
  EXPECT_FALSE(s.set_int("bad\xffkey", 1));
  // Two floats, two texts and one key: 2 + 2 + 1 = 5 refusals, each logged once.
  EXPECT_EQ(log_.count("refused"), 5u);

  Settings reopened(file_, log_);
  EXPECT_EQ(reopened.get_float("Speed"), 1.f);
  EXPECT_EQ(reopened.get_string("PlayerName"), "Ann");
  EXPECT_EQ(reopened.size(), 2u);
}

// The parameter is the name of the save stage at which the crash is simulated.
class SettingsCrashTest : public SettingsTest, public ::testing::WithParamInterface<const char*> {};

// A type of its own, so EXPECT_THROW cannot be satisfied by some other runtime error.
struct SimulatedCrash : std::runtime_error {
  SimulatedCrash() : std::runtime_error("crash") {}
};

// The hook is set after two complete saves, so the file holds 10 when the third save is cut short.
// The exception leaves the store with 99 in memory, but its destructor does not save, so the
// reopened store shows what the crash left on disk.
TEST_P(SettingsCrashTest, CrashWhileSavingLeavesAWholeFile) {
  const std::string stage = GetParam();
  {
    Settings s(file_, log_);
    ASSERT_TRUE(s.set_string("PlayerName", "Ann"));
    ASSERT_TRUE(s.set_int("highscore", 10));
    s.set_fault_injection([&](std::string_view at) {
      if (at == stage) throw SimulatedCrash();
    });
    EXPECT_THROW(s.set_int("highscore", 99), SimulatedCrash);
  }
  Settings reopened(file_, log_);
  // Up to the rename the old file is in place; from then on the new one is.
  EXPECT_EQ(reopened.get_int("highscore"), stage == "after-rename" ? 99 : 10);
  EXPECT_EQ(reopened.get_string("PlayerName"), "Ann");
  EXPECT_FALSE(log_.contains("unreadable"));
  // A crash before the rename leaves a temp file behind; reopening has removed it by now.
  EXPECT_TRUE(files_starting(dir_, "settings.json.tmp").empty());

  // Shows that the store can save normally again after such a crash.
  ASSERT_TRUE(reopened.set_int("highscore", 100));
  EXPECT_EQ(Settings(file_, log_).get_int("highscore"), 100);
}

// GoogleTest allows letters, digits and underscores in parameter names, so the dashes of the stage
// names are replaced.
INSTANTIATE_TEST_SUITE_P(Stages, SettingsCrashTest,
                         ::testing::Values("after-temp-write", "before-rename", "after-rename"),
                         [](const auto& param_info) {
                           std::string name = param_info.param;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

// The bytes are a std::string and not a C string because one case contains NUL.
struct BadFile {
  const char* name;
  std::string bytes;
};

// GoogleTest finds this through the argument's type and prints the short name; otherwise a failure
// could print the raw bytes, over 2 MiB of them in the largest case.
void PrintTo(const BadFile& file, std::ostream* os) { *os << file.name; }

class SettingsCorruptTest : public SettingsTest, public ::testing::WithParamInterface<BadFile> {};

// One sequence for every way a whole file can be unusable: the file is moved away byte for byte,
// one warning names it, and the store works on as an empty one.
TEST_P(SettingsCorruptTest, BadFileIsKeptAsideAndTheStoreStartsEmpty) {
  const std::string& bytes = GetParam().bytes;
  write_file(file_, bytes);
  write_file(dir_ / "settings.json.tmp-ABC123", "{\"half");  // a stale temp file beside it

  Settings s(file_, log_);
  EXPECT_EQ(s.size(), 0u);
  EXPECT_EQ(s.get_int("highscore", 7), 7);
  EXPECT_EQ(log_.count("unreadable"), 1u);
  EXPECT_TRUE(log_.contains(file_.string()));
  // A warning, not an error, is the sign that the rename worked and the store still has its file.
  EXPECT_EQ(log_.lines().back().level, spdlog::level::warn);

  const auto aside = files_starting(dir_, "settings.json.corrupt-");
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_EQ(read_file(aside[0]), bytes);
  // The file was moved, not copied, so its name stays free until the next save.
  EXPECT_FALSE(fs::exists(file_));
  EXPECT_TRUE(files_starting(dir_, "settings.json.tmp").empty());

  ASSERT_TRUE(s.set_int("highscore", 42));
  EXPECT_EQ(Settings(file_, log_).get_int("highscore"), 42);
  // The save after the recovery must not touch the file that was set aside.
  EXPECT_EQ(read_file(aside[0]), bytes);
}

// A valid store from which two cases are derived: cut in half, it is no longer JSON; behind
// padding, it is too large.
const std::string kGood = R"({"version":1,"values":{"PlayerName":{"type":"string","value":"Ann"}}})";

// "garbage" passes its length because the literal starts with a NUL. "newer_version" is well
// formed and refused for its number alone. "oversized" is 2 MiB of spaces before valid JSON, so
// nothing but the 1 MiB limit can refuse it.
INSTANTIATE_TEST_SUITE_P(
    Files, SettingsCorruptTest,
    ::testing::Values(
        BadFile{"garbage", std::string("\x00\x9f\xffPK\x03\x04 not json", 17)},
        BadFile{"empty", ""},
        BadFile{"truncated", kGood.substr(0, kGood.size() / 2)},
        BadFile{"invalid_utf8", R"({"version":1,"values":{"PlayerName":{"type":"string","value":")" "\xff" R"("}}})"},
        BadFile{"top_level_array", R"([1,2,3])"},
        BadFile{"no_version", R"({"values":{}})"},
        BadFile{"newer_version", R"({"version":2,"values":{}})"},
        BadFile{"values_not_object", R"({"version":1,"values":[]})"},
        BadFile{"oversized", std::string(2u << 20, ' ') + kGood}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// The entry is spliced into the file text as it stands, so it must be valid JSON itself; otherwise
// the whole file would be set aside instead.
struct BadEntry {
  const char* name;
  const char* entry;  // the JSON of the entry under key "bad"
};

void PrintTo(const BadEntry& e, std::ostream* os) { *os << e.name; }

class SettingsBadEntryTest : public SettingsTest, public ::testing::WithParamInterface<BadEntry> {};

// The bad entry stands between two good ones in the file, and both must load.
TEST_P(SettingsBadEntryTest, OneBadEntryIsLeftOutAndTheGoodOnesAreKept) {
  const std::string bytes = std::string(R"({"version":1,"values":{"PlayerName":{"type":"string","value":"Ann"},)") +
                            R"("bad":)" + GetParam().entry + R"(,"SoundVolume":{"type":"int","value":1}}})";
  write_file(file_, bytes);
  Settings s(file_, log_);
  EXPECT_EQ(s.size(), 2u);
  EXPECT_EQ(s.get_string("PlayerName"), "Ann");
  EXPECT_EQ(s.get_int("SoundVolume"), 1);
  EXPECT_FALSE(s.has("bad"));
  EXPECT_EQ(log_.count("left out"), 1u);
  EXPECT_TRUE(log_.contains("'bad'"));
  // The file as it was is kept, and the store goes on saving to its own file.
  const auto copy = files_starting(dir_, "settings.json.corrupt-");
  ASSERT_EQ(copy.size(), 1u);
  EXPECT_EQ(read_file(copy[0]), bytes);
  ASSERT_TRUE(s.set_int("highscore", 3));
  Settings again(file_, log_);
  // Two entries survived and one was added, 2 + 1 = 3; the bad one was left out of the save.
  EXPECT_EQ(again.size(), 3u);
  EXPECT_EQ(again.get_string("PlayerName"), "Ann");
  EXPECT_EQ(files_starting(dir_, "settings.json.corrupt-").size(), 1u) << "a clean file needs no copy";
}

// Each case stops at a different check or message: 2147483648 is one past the largest int, 7.5 is
// not an integer, 1e300 fits a double but not a float, and "2" as text is not converted to a
// number.
INSTANTIATE_TEST_SUITE_P(
    Entries, SettingsBadEntryTest,
    ::testing::Values(BadEntry{"not_object", "5"}, BadEntry{"without_type", R"({"value":5})"},
                      BadEntry{"without_value", R"({"type":"int"})"},
                      BadEntry{"unknown_type", R"({"type":"bool","value":true})"},
                      BadEntry{"int_with_fraction", R"({"type":"int","value":7.5})"},
                      BadEntry{"int_out_of_range", R"({"type":"int","value":2147483648})"},
                      BadEntry{"float_out_of_range", R"({"type":"float","value":1e300})"},
                      BadEntry{"string_as_number", R"({"type":"string","value":3})"},
                      BadEntry{"int_as_text", R"({"type":"int","value":"2"})"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// PlayerName is stored as an empty text, so the table also shows that an empty value counts as
// present.
TEST_F(SettingsTest, TypedPresenceCountsAValueOfAnotherTypeAsAbsent) {
  Settings s(file_, log_);
  ASSERT_TRUE(s.set_int("SoundVolume", 1));
  ASSERT_TRUE(s.set_string("PlayerName", ""));
  ASSERT_TRUE(s.set_float("Speed", 2.0f));
  struct Case {
    const char* key;
    bool is_int, is_float, is_string;
  };
  for (const Case c : {Case{"SoundVolume", true, false, false}, Case{"PlayerName", false, false, true},
                       Case{"Speed", false, true, false}, Case{"missing", false, false, false}}) {
    EXPECT_EQ(s.has_int(c.key), c.is_int) << c.key;
    EXPECT_EQ(s.has_float(c.key), c.is_float) << c.key;
    EXPECT_EQ(s.has_string(c.key), c.is_string) << c.key;
  }
}

// Opening a folder for reading succeeds, so it takes the regular-file check to find it. The folder
// is renamed whole, which frees the name for the save at the end.
TEST_F(SettingsTest, FolderInPlaceOfTheFileIsKeptAside) {
  fs::create_directory(file_);
  Settings s(file_, log_);
  EXPECT_TRUE(log_.contains("not a regular file"));
  EXPECT_EQ(files_starting(dir_, "settings.json.corrupt-").size(), 1u);
  EXPECT_TRUE(s.set_int("a", 1));
}

// Rounds within the same second share a time stamp, so the names must differ by their suffix:
// none, then "-2", then "-3". An overwritten one would bring the count below three.
TEST_F(SettingsTest, RepeatedCorruptionGetsDistinctNames) {
  for (int i = 0; i < 3; ++i) {
    write_file(file_, "not json " + std::to_string(i));
    Settings s(file_, log_);
  }
  EXPECT_EQ(files_starting(dir_, "settings.json.corrupt-").size(), 3u);
}

// Relative roots behave like empty ones: a relative first root falls back to the home folder, and
// with two relative roots there is no path. The profile name mixes upper case, lower case, '_', a
// digit and '-', and must come through unchanged.
TEST(SettingsProfile, DefaultPathFollowsTheConfigRoots) {
  struct Case {
    ConfigRoots roots;
    std::optional<fs::path> expected;
  };
  const Case cases[] = {
      {{"/x/cfg", "/home/ann"}, fs::path("/x/cfg/quillbox/Ann_2-b/settings.json")},
      {{"", "/home/ann"}, fs::path("/home/ann/.config/quillbox/Ann_2-b/settings.json")},
      {{"relative/cfg", "/home/ann"}, fs::path("/home/ann/.config/quillbox/Ann_2-b/settings.json")},
      {{"/x/cfg", ""}, fs::path("/x/cfg/quillbox/Ann_2-b/settings.json")},
      {{"", ""}, std::nullopt},
      {{"cfg", "home"}, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Settings::default_path("Ann_2-b", c.roots), c.expected)
        << c.roots.xdg_config_home << " | " << c.roots.home;
  }
}

TEST(SettingsProfile, BadNamesAreRefusedAndUseTheDefaultProfile) {
  std::string root = (fs::temp_directory_path() / "qb-profile-XXXXXX").string();
  ASSERT_NE(::mkdtemp(root.data()), nullptr);
  // With the home field empty, the temporary folder is the one root that can be used.
  const ConfigRoots roots{root, ""};
  const fs::path fallback = fs::path(root) / "quillbox" / "default" / "settings.json";

  using namespace std::string_view_literals;
  // The sv suffix keeps the full length of "a\0b"; as a C string it would end at the NUL and
  // become the valid name "a". The last name has 26 + 7 = 33 characters, one over the limit, while
  // the longest good name below has 26 + 6 = 32.
  for (std::string_view bad :
       {""sv, "../x"sv, ".."sv, "."sv, "a/b"sv, "/etc"sv, "a b"sv, "name\n"sv, "Zoë"sv, "a\0b"sv,
        "abcdefghijklmnopqrstuvwxyz0123456"sv}) {
    Log log("player", quiet());
    EXPECT_FALSE(Settings::valid_profile(bad)) << bad;
    // No value is set for the bad names, so the default profile's file is not created here.
    Settings s = Settings::for_profile(bad, log, roots);
    EXPECT_EQ(s.file(), fallback) << bad;
    EXPECT_EQ(log.count("refused profile name"), 1u) << bad;
    EXPECT_EQ(log.lines().back().level, spdlog::level::err);
  }
  for (std::string_view good : {"a", "player-2", "Guest_01", "abcdefghijklmnopqrstuvwxyz012345"}) {
    Log log("player", quiet());
    EXPECT_TRUE(Settings::valid_profile(good)) << good;
    Settings s = Settings::for_profile(good, log, roots);
    EXPECT_EQ(s.file(), fs::path(root) / "quillbox" / good / "settings.json");
    EXPECT_TRUE(log.lines().empty()) << good;
    EXPECT_TRUE(s.set_int("SoundVolume", 5));
  }
  // The temporary Log lives until the end of the full expression, long enough for the load and for
  // get_int(). The 5 comes from the file saved in the loop above.
  EXPECT_EQ(Settings::for_profile("player-2", *std::make_unique<Log>("p", quiet()), roots)
                .get_int("SoundVolume"),
            5);
  // These are plain tests without a fixture, so the folder is removed by hand.
  fs::remove_all(root);
}

TEST(SettingsProfile, NoUsableConfigFolderKeepsTheStoreInMemory) {
  Log log("player", quiet());
  // The home root is not empty but relative, so for_profile() gets no path and returns a store
  // without a file.
  Settings s = Settings::for_profile("default", log, ConfigRoots{"", "relative"});
  EXPECT_FALSE(s.persistent());
  EXPECT_TRUE(log.contains("in memory only"));
  EXPECT_TRUE(s.set_string("GameMode", "SP"));
  EXPECT_EQ(s.get_string("GameMode"), "SP");
}

}  // namespace
}  // namespace qb::platform
