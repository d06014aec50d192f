#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/engine/Clock.h"
#include "platform/engine/Instances.h"
#include "platform/engine/Math.h"
#include "platform/engine/Random.h"
#include "platform/engine/SceneRegistry.h"
#include "platform/engine/Scheduler.h"
#include "platform/engine/Scopes.h"
#include "platform/engine/Subsystem.h"
#include "platform/engine/Templates.h"
#include "platform/engine/Time.h"

namespace qb::platform {

class Component;
class GameObject;
class Log;
class Scene;
class Settings;

struct DeviceConfig {
  std::string name = "device";          // shown on every log line of this device
  std::uint64_t seed = 0x5eed'1234u;    // the shared random generator's seed
  std::string settings_path;            // the settings file; empty keeps settings in memory only
  Clock* clock = nullptr;               // not owned; null gives the device its own virtual clock
  std::string log_level = "info";       // trace, debug, info, warn, error or off
  std::string store_id = "YOUR_ID";     // the app's identifier in the store link
};

// One running instance of the app: its scene, clock, random generator, settings, log, static
// instances, templates and the subsystems plugged into its frame loop. Several devices may live in
// one process; they share nothing.
class Device {
 public:
  explicit Device(DeviceConfig config = {});
  ~Device();
  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;

  const std::string& name() const { return config_.name; }
  Log& log() const { return *log_; }
  Settings& settings() const { return *settings_; }
  Random& random() { return random_; }
  const Time& time() const { return time_; }
  void set_time_scale(float scale) { time_.time_scale = scale < 0 ? 0 : scale; }
  Clock& clock() const { return *clock_; }
  Instances& instances() { return instances_; }
  Templates& templates() { return templates_; }
  Scheduler& scheduler() { return scheduler_; }
  SceneRegistry& scenes() { return scenes_; }

  // --- scenes ---------------------------------------------------------------------------------
  Scene* scene() const { return scene_.get(); }
  // Build index of the loaded scene, or -1 when none is loaded.
  int active_scene_index() const;
  // Replaces the scene at the end of the current frame. An unknown index logs an error and keeps
  // the current scene. The last request of a frame wins.
  void load_scene(int build_index);
  void reload_scene() { load_scene(active_scene_index()); }
  // A load was requested this frame and has not happened yet.
  bool scene_load_requested() const { return scene_requested_; }
  // Replaces the scene at once (start-up, tests). Returns false for an unknown index.
  bool load_scene_now(int build_index);

  // --- objects --------------------------------------------------------------------------------
  // A copy of a template in the current scene, created (awake, on_enable) before this returns.
  // nullptr, with an error logged, when no template has that name or no scene is loaded.
  GameObject* instantiate(const std::string& template_name, Vec3 position = Vec3{0.0f},
                          Quat rotation = Quat{1, 0, 0, 0}, GameObject* parent = nullptr);
  GameObject* instantiate(const Template& t, Vec3 position = Vec3{0.0f},
                          Quat rotation = Quat{1, 0, 0, 0}, GameObject* parent = nullptr) {
    return instantiate(t.name, position, rotation, parent);
  }
  // Destroys at the end of this frame, or after `delay` scaled seconds.
  void destroy(GameObject& object, float delay = 0.0f);
  // Destroys now: children, then on_disable and on_destroy of each component. Memory is released
  // at the end of the frame, so code still running on the object stays valid until then.
  void destroy_immediate(GameObject& object);
  void destroy_component(Component& component);

  // Objects created between begin and end are created together: every component's awake runs
  // before any on_enable, and all after the builder has set its fields. Scene loads and
  // instantiate use this; nesting is allowed.
  void begin_creation() { ++creation_depth_; }
  void end_creation();

  // --- scopes ---------------------------------------------------------------------------------
  // A scope gathers the routines and delayed calls started, the tweens made and the objects created
  // while it is open; closing it ends them and destroys the objects at once (networked ones as a
  // local destroy). Objects that outlive scopes, and what runs on them, are never gathered. Scopes
  // belong to the loaded scene: loading a scene closes them all. docs/engine.md.
  ScopeId open_scope() { return scopes_.open(); }
  // Closes `id` and every scope opened inside it; a scope that is not open (closed, 0) is ignored.
  void close_scope(ScopeId id);
  bool scope_open(ScopeId id) const { return scopes_.is_open(id); }
  ScopeId current_scope() const { return scopes_.current(); }
  // The scope something started now on `object` belongs to: the innermost open one, or none when
  // the object outlives scopes.
  ScopeId scope_for(const GameObject& object) const;

  // --- frame loop -----------------------------------------------------------------------------
  // One frame covering the clock time since the previous step.
  void step();
  // One frame of `dt` clock seconds (clamped to [0, Time::kMaxDeltaTime]).
  void run_frame(float dt);

  // --- subsystems -----------------------------------------------------------------------------
  template <class T, class... Args>
  T& add_subsystem(Args&&... args) {
    auto s = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *s;
    subsystem_index_[std::type_index(typeid(T))] = s.get();
    subsystems_.push_back(std::move(s));
    return ref;
  }
  template <class T>
  T* subsystem() const {
    auto it = subsystem_index_.find(std::type_index(typeid(T)));
    return it == subsystem_index_.end() ? nullptr : static_cast<T*>(it->second);
  }

  // --- the app around the device --------------------------------------------------------------
  Orientation orientation() const { return orientation_; }
  void set_orientation(Orientation o) { orientation_ = o; }
  Vec2 screen_size() const;  // reference resolution: 720 x 1280 portrait, 1280 x 720 landscape
  void quit() { quit_requested_ = true; }
  bool quit_requested() const { return quit_requested_; }
  // Opens a web address through the front end's handler; the last address is kept for tests.
  void open_url(const std::string& url);
  void set_url_handler(std::function<void(const std::string&)> handler) { url_handler_ = std::move(handler); }
  const std::string& last_opened_url() const { return last_url_; }
  const std::string& store_id() const { return config_.store_id; }

  // Components started and ticking (for benchmarks and tests).
  size_t ticking_count() const { return ticking_.size(); }

 private:
  friend class Component;
  friend class GameObject;
  void component_activated(Component& c);
  void component_deactivated(Component& c);
  void queue_start(Component& c);
  void start_pending();
  void tear_down_component(Component& c);
  void unload_scene();
  void carry_out_destroys();

  DeviceConfig config_;
  std::unique_ptr<Log> log_;
  std::unique_ptr<Settings> settings_;
  std::unique_ptr<VirtualClock> own_clock_;
  Clock* clock_;
  double last_clock_ = 0.0;
  Random random_;
  Time time_;
  double physics_accumulator_ = 0.0;
  Instances instances_;
  Templates templates_;
  Scheduler scheduler_;
  Scopes scopes_;
  SceneRegistry scenes_;
  std::unique_ptr<Scene> scene_;
  int pending_scene_ = -1;
  bool scene_requested_ = false;

  int creation_depth_ = 0;
  std::vector<std::weak_ptr<Component>> creation_queue_;
  std::vector<std::weak_ptr<Component>> pending_start_;
  std::vector<Component*> ticking_;  // started components; destroyed ones are swept at frame end
  struct DelayedDestroy {
    std::weak_ptr<GameObject> object;
    double at;
  };
  std::vector<DelayedDestroy> delayed_destroys_;

  std::vector<std::unique_ptr<Subsystem>> subsystems_;
  std::unordered_map<std::type_index, Subsystem*> subsystem_index_;

  Orientation orientation_ = Orientation::Portrait;
  bool quit_requested_ = false;
  std::function<void(const std::string&)> url_handler_;
  std::string last_url_;
};

}  // namespace qb::platform
