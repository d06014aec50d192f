/*
 * Runs several devices in one process on a shared virtual clock, joined by an in-process relay.
 * The constructor gives each device its services and then its scenes; after that, load_scene and
 * step drive them in index order, and the timed runs are built on step. A computer opponent
 * receives a factory that builds one more device on the same clock and relay.
 */
#include "testing/Harness.h"

#include "party/ComputerOpponent.h"
#include "platform/DeviceServices.h"
#include "platform/net/InProcessTransport.h"
#include "platform/engine/Settings.h"
#include "platform/net/NetworkService.h"

namespace qb::testing {

namespace {
platform::InProcessRelayOptions relay_options(const HarnessOptions& o) {
  platform::InProcessRelayOptions r;
  r.one_way_delay = o.one_way_delay;
  r.unreliable_loss = o.unreliable_loss;
  r.seed = o.seed;
  return r;
}
std::string device_name(int i) {
  if (i == 0) return "master";
  if (i == 1) return "friend";
  return "device" + std::to_string(i);
}
}  // namespace

// The relay options are read from options_, not from the parameter, which has been moved from by
// then. This works because options_ is declared before relay_ and so is initialised first.
Harness::Harness(HarnessOptions options) : options_(std::move(options)), relay_(relay_options(options_)) {
  for (int i = 0; i < options_.devices; ++i) {
    platform::DeviceConfig cfg;
    cfg.name = device_name(i);
    // With the default seed of 42 the devices get 42, 43 and so on: different from one another,
    // yet the same in every run.
    cfg.seed = options_.seed + static_cast<std::uint64_t>(i);
    cfg.clock = &clock_;
    cfg.log_level = options_.log_level;
    auto d = std::make_unique<platform::Device>(cfg);
    platform::ServiceOptions services;
    services.transport_factory = [this] {
      return std::make_unique<platform::InProcessTransport>(relay_);
    };
    platform::install_services(*d, services);
    if (options_.setup) options_.setup(*d);
    devices_.push_back(std::move(d));
  }
}

// Members are destroyed in reverse order of declaration, so the devices go before the relay and
// the clock they point to.
Harness::~Harness() = default;

HarnessOptions game_options(std::function<void(platform::SceneRegistry&)> register_scenes, float frame_seconds) {
  HarnessOptions o;
  o.frame_seconds = frame_seconds;
  // This runs once for each device, and again for a computer opponent's device, so register_scenes
  // must be fit to be called repeatedly.
  o.setup = [register_scenes = std::move(register_scenes)](platform::Device& d) {
    d.scenes().add(0, "hub", [](platform::Scene&) {});
    register_scenes(d.scenes());
  };
  return o;
}

void open_game(Harness& h, int build_index) {
  const char* names[] = {"Ann", "Bob"};
  // Names are stored before the scene loads, so its first frame can already read them.
  for (int i = 0; i < h.size() && i < 2; ++i) h.device(i).settings().set_string("PlayerName", names[i]);
  h.load_scene(build_index);
  h.step();
}

void Harness::load_scene(int build_index) {
  for (auto& d : devices_) d->load_scene_now(build_index);
}

void Harness::step(int frames) {
  for (int f = 0; f < frames; ++f) {
    // The clock moves once per frame, before any device runs, so all devices see the same time
    // within a frame.
    clock_.advance(options_.frame_seconds);
    for (auto& d : devices_) d->step();
  }
}

void Harness::run_for(double seconds) {
  // Adding 0.5 rounds to the nearest frame. One second divided by the float 1/60 comes out just
  // under 60, and plain truncation would run 59 frames.
  const int frames = static_cast<int>(seconds / options_.frame_seconds + 0.5);
  step(frames);
}

bool Harness::run_until(const std::function<bool()>& condition, double timeout) {
  const double end = clock_.now() + timeout;
  // The condition is tested before the time limit, so one that already holds costs no frame, and
  // one met in the last frame still counts.
  while (!condition()) {
    if (clock_.now() >= end) return false;
    step();
  }
  return true;
}

party::ComputerOpponent& Harness::add_computer(int index) {
  platform::Device& player = device(index);
  // The opponent calls this later with a seed of its choosing. It captures the harness by pointer,
  // so the harness must still exist at that time.
  auto make = [this, name = "computer" + std::to_string(index)](std::uint64_t seed) {
    platform::DeviceConfig cfg;
    cfg.name = name;
    cfg.seed = seed;
    cfg.clock = &clock_;
    cfg.log_level = options_.log_level;
    auto d = std::make_unique<platform::Device>(cfg);
    platform::ServiceOptions services;
    // Made mid-run: its own time starts later than the relay's, so it polls on the shared clock.
    services.transport_factory = [this] {
      return std::make_unique<platform::InProcessTransport>(relay_, &clock_);
    };
    platform::install_services(*d, services);
    if (options_.setup) options_.setup(*d);
    return d;
  };
  return player.add_subsystem<party::ComputerOpponent>(player, std::move(make));
}

platform::Device* Harness::computer(int index) {
  auto* c = device(index).subsystem<party::ComputerOpponent>();
  return c ? c->device() : nullptr;
}

void Harness::kill_connection(int index) {
  auto* net = device(index).subsystem<platform::NetworkService>();
  if (!net) return;
  // The cast gives null for a missing transport or one of another type, and the call then does
  // nothing.
  if (auto* t = dynamic_cast<platform::InProcessTransport*>(net->transport())) t->kill();
}

}  // namespace qb::testing
