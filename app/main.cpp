// quillbox: the desktop app. Opens a window (or runs headless), starts the chosen scene, reaches
// the relay (starting one embedded on a free loopback port), and can play a script.
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>

#include "app/EmbeddedRelay.h"
#include "app/FrontEnd.h"
#include "app/Scenes.h"
#include "app/ScriptRunner.h"
#include "party/BotInput.h"
#include "party/CodeJoiner.h"
#include "party/ComputerOpponent.h"
#include "platform/DeviceServices.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Device.h"
#include "platform/engine/Settings.h"
#include "platform/net/EnetTransport.h"
#include "platform/net/InProcessRelay.h"
#include "platform/net/InProcessTransport.h"
#include "platform/render/FontLocator.h"
#include "platform/render/RenderContext.h"
#include "platform/render/TextRenderer.h"
#include "shell/HubScene.h"

namespace {

using namespace qb;

// Exit statuses besides 0 (success) and 1 (a script line failed, or a file could not be written).
constexpr int kExitUsage = 2;      // a bad command line, an unknown scene
constexpr int kExitNoDisplay = 3;  // no window can be opened and --headless was not given
constexpr int kExitNoFont = 4;     // the DejaVu fonts are not installed

struct Options {
  std::string profile = "default";
  std::string relay = "127.0.0.1:7777";
  int scene = 0;
  bool headless = false;
  bool realtime = false;
  int draw_every = 1;  // headless: draw one frame in this many
  long long frames = 0;
  std::string screenshot;
  std::string script;
  bool layout_check = false;
  std::optional<std::uint64_t> seed;  // unset: fresh from the operating system on each launch
  std::string log_level = "info";
  std::string store_id = "YOUR_ID";
  std::string join;  // a party code to join at start, empty for none
};

// A party code as the party manager makes them: six of A-Z and 0-9. Lower case is taken, as the
// join panel takes it, and comes back upper-cased.
bool valid_party_code(std::string& code) {
  if (code.size() != 6) return false;
  for (char& c : code) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  }
  return true;
}

bool split_host_port(const std::string& text, std::string& host, std::uint16_t& port) {
  const size_t colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 >= text.size()) return false;
  host = text.substr(0, colon);
  const std::string digits = text.substr(colon + 1);
  if (digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos) return false;
  const long value = std::stol(digits);
  if (value < 1 || value > 65535) return false;
  port = static_cast<std::uint16_t>(value);
  return true;
}

// 64 bits from the operating system's entropy source, so that no two launches (and no two
// installs) draw the same party codes or the same single-player matches.
std::uint64_t entropy_seed() {
  std::random_device source;
  const std::uint64_t high = source();
  return (high << 32) ^ source();
}

void error(const std::string& message) { std::fprintf(stderr, "quillbox: %s\n", message.c_str()); }

int run(const Options& o) {
  if (!platform::Settings::valid_profile(o.profile)) {
    error("--profile wants a name of 1 to 32 letters, digits, '_' or '-', not '" + o.profile + "'");
    return kExitUsage;
  }
  std::string host;
  std::uint16_t port = 0;
  if (!split_host_port(o.relay, host, port)) {
    error("--relay wants HOST:PORT with a port in 1..65535, not '" + o.relay + "'");
    return kExitUsage;
  }
  platform::SceneRegistry known;
  app::register_scenes(known, true);
  if (!known.find(o.scene)) {
    error("there is no scene " + std::to_string(o.scene) + "; the scenes are " + app::describe_scenes());
    return kExitUsage;
  }

  std::string join = o.join;
  if (!join.empty()) {
    if (!valid_party_code(join)) {
      error("--join wants a party code of six letters A-Z and digits, not '" + o.join + "'");
      return kExitUsage;
    }
    if (o.scene == shell::kHubBuildIndex || o.scene == app::kTestSceneIndex) {
      error("--join needs a game scene (--scene N): scene " + std::to_string(o.scene) +
            " has no party to join");
      return kExitUsage;
    }
  }

  // Fonts first: without them nothing can be drawn, window or not.
  app::FrontEndOptions fe_options;
  {
    std::string why;
    if (!platform::FontLocator::find_default(fe_options.fonts, why)) {
      error("no font to draw text with (" + why + "); install the Debian package fonts-dejavu-core");
      return kExitNoFont;
    }
  }

  // Loaded before anything starts, so a script with a mistake fails at once. Its screenshots read
  // the last frame drawn, before the next one starts.
  app::FrontEnd* drawing = nullptr;
  std::unique_ptr<app::ScriptRunner> script;
  if (!o.script.empty()) {
    std::string why;
    app::ScriptOptions script_options;
    script_options.screenshot = [&drawing](const std::string& path, std::string& e) {
      return drawing && drawing->save_screenshot(path, e);
    };
    script_options.layout_check = o.layout_check;
    // The check measures texts with the fonts they are drawn with.
    script_options.measure = [&drawing](std::string_view text, float size, bool bold) {
      if (!drawing) return platform::estimate_text_width(text, size, bold);
      const int px = std::max(1, static_cast<int>(std::lround(size)));
      const auto weight = bold ? platform::FontWeight::Bold : platform::FontWeight::Regular;
      return drawing->context().text().measure(text, px, weight).x;
    };
    script = app::ScriptRunner::load(o.script, script_options, why);
    if (!script) {
      error(why);
      return 1;
    }
  }

  const std::string& profile = o.profile;
  const std::optional<std::filesystem::path> settings_path = platform::Settings::default_path(profile);

  std::unique_ptr<app::EmbeddedRelay> relay;  // outlives the device, whose connection closes first
  platform::VirtualClock virtual_clock;
  platform::RealClock real_clock;
  // Where the player and the computer meet when the configured relay does not answer.
  platform::InProcessRelay own_relay;
  platform::DeviceConfig config;
  config.name = profile;
  config.seed = o.seed ? *o.seed : entropy_seed();
  config.settings_path = settings_path ? settings_path->string() : std::string();
  config.clock = o.headless ? static_cast<platform::Clock*>(&virtual_clock) : &real_clock;
  config.log_level = o.log_level;
  config.store_id = o.store_id;
  platform::Device device(config);

  platform::ServiceOptions services;
  services.transport_factory = [] { return std::make_unique<platform::EnetTransport>(); };
  services.network.host = host == "localhost" ? "127.0.0.1" : host;
  services.network.port = port;
  if (settings_path) services.ads_consent_file = (settings_path->parent_path() / "ads.json").string();
  services.sound_output = app::FrontEnd::sound_output(o.headless);
  platform::install_services(device, services);
  auto* player_net = device.subsystem<platform::NetworkService>();
  platform::Clock* clock = config.clock;
  player_net->set_fallback(
      [&own_relay, clock] { return std::make_unique<platform::InProcessTransport>(own_relay, clock); });

  // The computer opponent's hidden device: same clock and relay as the player, silent, its
  // settings in memory only, never drawn.
  const bool with_test_scene = o.scene == app::kTestSceneIndex;
  device.add_subsystem<party::ComputerOpponent>(device, [&, clock, with_test_scene](std::uint64_t seed) {
    platform::DeviceConfig cc;
    cc.name = "computer";
    cc.seed = seed;
    cc.clock = clock;
    cc.log_level = o.log_level;
    cc.store_id = o.store_id;
    auto computer = std::make_unique<platform::Device>(cc);
    platform::ServiceOptions cs;
    if (player_net->on_fallback()) {
      cs.transport_factory = [&own_relay, clock] {
        return std::make_unique<platform::InProcessTransport>(own_relay, clock);
      };
    } else {
      cs.transport_factory = [] { return std::make_unique<platform::EnetTransport>(); };
    }
    cs.network = services.network;
    platform::install_services(*computer, cs);
    app::register_scenes(computer->scenes(), with_test_scene);
    return computer;
  });

  fe_options.headless = o.headless;
  fe_options.realtime = o.realtime;
  fe_options.draw_every = o.draw_every;
  fe_options.virtual_clock = &virtual_clock;
  std::string why;
  std::unique_ptr<app::FrontEnd> front_end = app::FrontEnd::create(device, fe_options, why);
  if (!front_end) {
    if (o.headless) {
      error("cannot draw headless: " + why);
      return 1;
    }
    error("no display to open a window on (" + why + "); run with --headless to play without a window");
    return kExitNoDisplay;
  }

  if (app::EmbeddedRelay::is_loopback(host) && app::EmbeddedRelay::udp_port_free(host, port)) {
    std::string relay_error;
    relay = app::EmbeddedRelay::start(host, port, relay_error);
    if (relay) {
      spdlog::info("no relay on {}:{}; serving one here", host, port);
    } else {
      spdlog::warn("could not start a relay on {}:{} ({}); connecting to whoever has it", host, port, relay_error);
    }
  }

  drawing = front_end.get();
  app::register_scenes(device.scenes(), o.scene == app::kTestSceneIndex);
  device.load_scene_now(o.scene);
  if (o.headless && !script && o.frames == 0) {
    spdlog::info("headless with no --frames or --script: running until the app quits");
  }

  // --join: the game's join panel, the code typed and Join pressed, as the player would.
  std::unique_ptr<party::BotInput> join_hands;
  std::unique_ptr<party::CodeJoiner> joiner;
  if (!join.empty()) {
    join_hands = std::make_unique<party::BotInput>(device);
    joiner = std::make_unique<party::CodeJoiner>(device, *join_hands, join);
    spdlog::info("joining party {}", join);
  }

  long long frames = 0;
  for (;;) {
    if (script) {
      script->tick(device);
      if (script->finished()) break;
    }
    if (joiner) {
      const party::CodeJoiner::Result r = joiner->tick();
      join_hands->feed();
      if (r == party::CodeJoiner::Result::Failed)
        spdlog::warn("could not join party {}: {}", join, joiner->why());
      if (r != party::CodeJoiner::Result::Working) joiner.reset();
    }
    if (o.frames > 0 && frames >= o.frames) break;
    front_end->run_frame();
    ++frames;
    if (front_end->quit_requested()) break;
    // A headless run waiting for another process's file must not spin a core meanwhile.
    if (o.headless && script && script->waiting_on_file()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  int status = 0;
  if (script) {
    if (script->failed()) {
      error("script failed: " + script->message());
      status = 1;
    } else if (!script->finished()) {
      error("the app quit before the script " + o.script + " ended");
      status = 1;
    } else if (!device.quit_requested()) {
      front_end->run_frame();  // the input of the script's last line gets its frame
    }
  }
  if (!o.screenshot.empty()) {
    std::string e;
    if (front_end->save_screenshot(o.screenshot, e)) {
      std::printf("screenshot: %s\n", o.screenshot.c_str());
    } else {
      error(e);
      status = 1;
    }
  }
  joiner.reset();
  join_hands.reset();
  if (auto* computer = device.subsystem<party::ComputerOpponent>()) computer->stop();
  drawing = nullptr;
  front_end.reset();  // before the device: it lets go of the drawing context the device draws with
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  CLI::App cli{"quillbox: thirteen two-player party games, alone or online with a friend"};
  cli.add_option("--profile", o.profile, "settings profile (letters, digits, _ and -)")->capture_default_str();
  cli.add_option("--relay", o.relay,
                 "relay HOST:PORT; on a loopback address nobody serves, the app starts one itself")
      ->capture_default_str();
  cli.add_option("--scene", o.scene, "build index of the scene to start (0 is the hub; "
                                     + std::to_string(app::kTestSceneIndex) + " the test scene)")
      ->capture_default_str();
  cli.add_flag("--headless", o.headless, "no window: draw into memory, frames on a virtual clock (1/60 s each)");
  cli.add_flag("--realtime", o.realtime,
               "with --headless: the virtual clock follows the wall clock, so two apps in one online match keep "
               "the same time");
  cli.add_option("--draw-every", o.draw_every,
                 "with --headless: draw one frame in N (screenshots still show the frame they save)")
      ->check(CLI::Range(1, 600))
      ->capture_default_str();
  cli.add_option("--frames", o.frames, "stop after this many frames (0: no limit)")->check(CLI::NonNegativeNumber);
  cli.add_option("--screenshot", o.screenshot, "write the last frame to this PNG file on exit");
  cli.add_option("--script", o.script, "play this script (see README.md), then exit: 0 if every line held");
  cli.add_flag("--layout-check", o.layout_check,
               "with --script: check the layout on every frame where the shown UI changes; fail naming what "
               "overlaps, is clipped, spills, lies off screen or covers a button");
  cli.add_option("--seed", o.seed,
                 "seed of the random generator, for repeatable runs (default: a fresh one from the operating "
                 "system on each launch)");
  cli.add_option("--log-level", o.log_level, "trace, debug, info, warn, error or off")
      ->check(CLI::IsMember({"trace", "debug", "info", "warn", "error", "off"}))
      ->capture_default_str();
  cli.add_option("--store-id", o.store_id, "the app's id in store links")->capture_default_str();
  cli.add_option("--join", o.join, "join the party with this six-character code (needs --scene of a game)");
  cli.footer("Exit status: 0 fine, 1 a script line failed or a file could not be written, 2 bad command line "
             "or unknown scene, 3 no display (use --headless), 4 no fonts (install fonts-dejavu-core).");
  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    const int code = cli.exit(e);
    return code == 0 ? 0 : kExitUsage;
  }

  auto logger = spdlog::stderr_color_mt("quillbox");
  spdlog::set_default_logger(logger);
  spdlog::set_level(spdlog::level::from_str(o.log_level));
  return run(o);
}
