/*
 * Runs one game instance: it loads scenes, takes components through their lifecycle and drives
 * each frame. step() turns clock time into a frame length, and run_frame() passes it through
 * input, network, physics, updates, routines, drawing and cleanup. A new component moves from
 * creation_queue_ (awake, enable) to pending_start_ (start) and then to ticking_. destroy() and
 * load_scene() only record a request for the end of a frame, while destroy_immediate() and
 * load_scene_now() act at once.
 */
#include "platform/engine/Device.h"

#include <algorithm>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Settings.h"

namespace qb::platform {

Device::Device(DeviceConfig config)
    : config_(std::move(config)),
      log_(std::make_unique<Log>(config_.name)),
      settings_(config_.settings_path.empty()
                    ? std::make_unique<Settings>(*log_)
                    : std::make_unique<Settings>(config_.settings_path, *log_)),
      random_(config_.seed),
      scheduler_(*log_) {
  log_->set_level(config_.log_level);
  if (config_.clock) {
    // A clock from the config is borrowed, so it must stay alive for as long as step() is called.
    clock_ = config_.clock;
  } else {
    own_clock_ = std::make_unique<VirtualClock>();
    clock_ = own_clock_.get();
  }
  // A clock's origin is arbitrary, so the first step() must measure from here and not from zero.
  last_clock_ = clock_->now();
}

Device::~Device() {
  // The scene goes first because unloading calls the subsystems, and on_destroy hooks may still
  // use them.
  unload_scene();
  subsystems_.clear();
}

int Device::active_scene_index() const { return scene_ ? scene_->build_index() : -1; }

void Device::load_scene(int build_index) {
  if (!scenes_.find(build_index)) {
    log_->error("cannot load scene {}: no scene has that build index", build_index);
    return;
  }
  // A later request in the same frame replaces this one.
  pending_scene_ = build_index;
  scene_requested_ = true;
}

void Device::unload_scene() {
  if (!scene_) return;
  for (auto& s : subsystems_) s->on_scene_unloading(*this, *scene_);
  for (GameObject* root : scene_->roots()) destroy_immediate(*root);
  // Clearing after the objects are gone also drops whatever their on_destroy hooks scheduled or
  // queued.
  scheduler_.clear();
  scopes_.clear();
  creation_queue_.clear();
  pending_start_.clear();
  ticking_.clear();
  delayed_destroys_.clear();
  scene_.reset();
  for (auto& s : subsystems_) s->on_scene_unloaded(*this);
}

bool Device::load_scene_now(int build_index) {
  const SceneRegistry::Entry* entry = scenes_.find(build_index);
  if (!entry) {
    log_->error("cannot load scene {}: no scene has that build index", build_index);
    return false;
  }
  unload_scene();
  // Reset before the build, so an orientation chosen while building the scene survives.
  orientation_ = Orientation::Portrait;
  scene_ = std::make_unique<Scene>(*this, build_index, entry->name);
  log_->debug("loading scene {} ({})", build_index, entry->name);
  begin_creation();
  entry->build(*scene_);
  end_creation();
  for (auto& s : subsystems_) s->on_scene_loaded(*this, *scene_);
  return true;
}

GameObject* Device::instantiate(const std::string& template_name, Vec3 position, Quat rotation,
                                GameObject* parent) {
  const Templates::Builder* build = templates_.find(template_name);
  if (!build) {
    log_->error("cannot copy template '{}': no template has that name", template_name);
    return nullptr;
  }
  if (!scene_) {
    log_->error("cannot copy template '{}': no scene is loaded", template_name);
    return nullptr;
  }
  begin_creation();
  GameObject& obj = scene_->create_object(template_name, parent);
  (*build)(obj);
  // The placement is set before end_creation(), so awake already sees it; with a parent it is
  // relative to that parent.
  if (parent) {
    obj.transform().set_local_position(position);
    obj.transform().set_local_rotation(rotation);
  } else {
    obj.transform().set_position(position);
    obj.transform().set_rotation(rotation);
  }
  end_creation();
  // An awake or on_enable hook may have destroyed the new object already.
  return obj.destroyed() ? nullptr : &obj;
}

void Device::end_creation() {
  if (creation_depth_ <= 0) return;
  // Only the outermost creation runs the hooks, once the whole group of objects has been built.
  if (--creation_depth_ > 0) return;
  // Awake every queued component, then enable them; awake may create more objects, which join.
  while (!creation_queue_.empty()) {
    auto batch = std::move(creation_queue_);
    creation_queue_.clear();
    // Keeps creation open while awake runs: an instantiate() inside awake goes from depth 1 to 2
    // and back, returns early above, and its components wait for the next batch.
    ++creation_depth_;
    for (auto& w : batch) {
      auto c = w.lock();
      // A component under a hidden object is dropped from the queue without awake;
      // component_activated() wakes it when it is activated later.
      if (!c || c->destroyed_ || c->awoken_ || !c->game_object().active_in_hierarchy()) continue;
      c->awoken_ = true;
      c->awake();
    }
    --creation_depth_;
    for (auto& w : batch) {
      auto c = w.lock();
      // Checked again because another component's awake may have destroyed or hidden this one.
      if (!c || c->destroyed_ || !c->awoken_ || !c->game_object().active_in_hierarchy()) continue;
      if (c->enabled_ && !c->enable_called_) {
        c->enable_called_ = true;
        c->on_enable();
        queue_start(*c);
      }
    }
  }
}

void Device::component_activated(Component& c) {
  if (creation_depth_ > 0) {
    creation_queue_.push_back(c.weak_from_this());
    return;
  }
  if (!c.awoken_) {
    c.awoken_ = true;
    c.awake();
    if (c.destroyed_ || !c.game_object().active_in_hierarchy()) return;
  }
  if (c.enabled_ && !c.enable_called_) {
    // Set before the hook, so a component that disables itself inside on_enable still gets its
    // on_disable.
    c.enable_called_ = true;
    c.on_enable();
    queue_start(c);
  }
}

void Device::component_deactivated(Component& c) {
  if (c.enable_called_) {
    c.enable_called_ = false;
    c.on_disable();
  }
}

void Device::queue_start(Component& c) {
  // start runs once in a component's life, so enabling it again queues nothing.
  if (c.started_ || c.start_queued_) return;
  c.start_queued_ = true;
  pending_start_.push_back(c.weak_from_this());
}

void Device::start_pending() {
  // Repeats until empty, so components enabled by a start hook are started in this same call.
  while (!pending_start_.empty()) {
    auto batch = std::move(pending_start_);
    pending_start_.clear();
    for (auto& w : batch) {
      auto c = w.lock();
      if (!c) continue;
      // Cleared before the checks, so a component hidden before its turn can be queued again when
      // it is next enabled.
      c->start_queued_ = false;
      if (c->destroyed_ || c->started_ || !c->is_active_and_enabled()) continue;
      c->started_ = true;
      ticking_.push_back(c.get());
      c->start();
    }
  }
}

ScopeId Device::scope_for(const GameObject& object) const {
  const ScopeId s = scopes_.current();
  return s == 0 || object.outlives_scopes() ? 0 : s;
}

void Device::close_scope(ScopeId id) {
  if (!scopes_.close(id)) return;
  // Timed work ends before the objects are destroyed, so nothing scheduled in the scope outlives
  // them.
  scheduler_.end_scope(id);
  for (auto& s : subsystems_) s->on_scope_closed(*this, id);
  if (!scene_) return;
  // The objects are gathered first because destroying them runs hooks that may change the scene's
  // object list.
  std::vector<std::shared_ptr<GameObject>> gathered;
  for (const auto& o : scene_->objects_) {
    if (!o->destroyed() && Scopes::ends_with(o->scope_, id) && !o->outlives_scopes()) gathered.push_back(o);
  }
  // Parents before children (creation order), so a child usually goes with its parent.
  for (auto& o : gathered) {
    if (!o->destroyed()) destroy_immediate(*o);
  }
}

void Device::destroy(GameObject& object, float delay) {
  if (object.destroyed()) {
    log_->debug("destroy of '{}' ignored: it is already destroyed", object.name());
    return;
  }
  // A negative time means the end of the current frame; a delay of 2 at time 10 is stored as 12.
  const double at = delay > 0.0f ? time_.time + static_cast<double>(delay) : -1.0;
  delayed_destroys_.push_back({object.weak_from_this(), at});
}

void Device::tear_down_component(Component& c) {
  if (c.destroyed_) return;
  if (c.enable_called_) {
    c.enable_called_ = false;
    c.on_disable();
  }
  scheduler_.stop_all(c);
  scheduler_.cancel_all_invokes(c);
  // A component that was never awake has nothing to undo, so it gets no on_destroy.
  if (c.awoken_) c.on_destroy();
  c.destroyed_ = true;
}

void Device::destroy_immediate(GameObject& object) {
  if (object.destroyed()) {
    log_->debug("destroy of '{}' ignored: it is already destroyed", object.name());
    return;
  }
  // Marked before any hook runs, so a hook that destroys this object again returns early above
  // instead of recursing.
  object.destroyed_ = true;
  // A copy, because each child detaches itself from this object while the loop runs.
  const auto children = object.transform().children();
  for (Transform* child : children) destroy_immediate(child->game_object());
  const auto components = object.components();  // hooks may add components; keep ours alive
  for (const auto& c : components) tear_down_component(*c);
  object.transform().detach_from_parent();
}

void Device::destroy_component(Component& component) {
  tear_down_component(component);
  component.game_object().scene().components_destroyed_ = true;
}

void Device::carry_out_destroys() {
  if (delayed_destroys_.empty()) return;
  // Due objects are moved out first: their hooks may call destroy(), which appends to the list
  // being filtered here.
  std::vector<std::shared_ptr<GameObject>> due;
  std::erase_if(delayed_destroys_, [&](const DelayedDestroy& d) {
    auto o = d.object.lock();
    if (!o || o->destroyed()) return true;
    if (d.at < 0.0 || time_.time + 1e-9 >= d.at) {
      due.push_back(std::move(o));
      return true;
    }
    return false;
  });
  for (auto& o : due) {
    if (!o->destroyed()) destroy_immediate(*o);
  }
}

void Device::step() {
  const double now = clock_->now();
  const double dt = now - last_clock_;
  last_clock_ = now;
  run_frame(static_cast<float>(dt));
}

void Device::run_frame(float dt) {
  // A negative frame time becomes 0, and a long stall is cut to the maximum so the game does not
  // leap ahead.
  dt = std::clamp(dt, 0.0f, Time::kMaxDeltaTime);
  time_.unscaled_delta_time = dt;
  time_.delta_time = dt * time_.time_scale;
  time_.unscaled_time += dt;
  time_.time += time_.delta_time;
  ++time_.frame_count;
  const long long frame = time_.frame_count;

  for (auto& s : subsystems_) s->on_input(*this);
  for (auto& s : subsystems_) s->on_network(*this);

  // Physics ticks at the fixed step, as many as the scaled time needs (a few at most per frame).
  start_pending();
  physics_accumulator_ += time_.delta_time;
  const float frame_delta = time_.delta_time;
  int steps = 0;
  constexpr int kMaxStepsPerFrame = 8;
  // Unused time carries over: with a fixed step of 0.02 s, 0.05 s runs two steps and leaves 0.01
  // s. The small tolerance stops rounding from delaying a step that is due.
  while (physics_accumulator_ + 1e-7 >= Time::kFixedDeltaTime && steps < kMaxStepsPerFrame) {
    time_.in_fixed_step = true;
    // Hooks that read delta_time during a step must see the fixed step; the frame's own value is
    // restored after the loop.
    time_.delta_time = Time::kFixedDeltaTime;
    const size_t n = ticking_.size();
    for (size_t i = 0; i < n; ++i) {
      Component* c = ticking_[i];
      if (!c->destroyed_ && c->is_active_and_enabled()) c->fixed_update();
    }
    for (auto& s : subsystems_) s->on_physics_step(*this, Time::kFixedDeltaTime);
    physics_accumulator_ -= Time::kFixedDeltaTime;
    ++steps;
  }
  // At the step limit the backlog is dropped, so slow frames cannot pile up ever more physics
  // work.
  if (steps == kMaxStepsPerFrame) physics_accumulator_ = 0.0;
  time_.in_fixed_step = false;
  time_.delta_time = frame_delta;

  // Components enabled during physics are started here, in time for this frame's update.
  start_pending();
  for (auto& s : subsystems_) s->on_before_update(*this);
  {
    const size_t n = ticking_.size();  // components started during the pass wait for the next frame
    for (size_t i = 0; i < n; ++i) {
      Component* c = ticking_[i];
      if (!c->destroyed_ && c->is_active_and_enabled()) c->update();
    }
  }
  scheduler_.run_frame_pass(time_.time, frame);
  for (auto& s : subsystems_) s->on_after_routines(*this);
  for (auto& s : subsystems_) s->on_draw(*this);
  scheduler_.run_end_of_frame_pass(time_.time, frame);

  carry_out_destroys();
  // ticking_ holds raw pointers, so destroyed components must leave it before the scene is swept.
  std::erase_if(ticking_, [](Component* c) { return c->destroyed_; });
  if (scene_) scene_->sweep();
  if (scene_requested_) {
    // Cleared before loading, so a load_scene() call made while the new scene is built is kept for
    // the next frame.
    scene_requested_ = false;
    load_scene_now(pending_scene_);
  }
  for (auto& s : subsystems_) s->on_frame_end(*this);
}

Vec2 Device::screen_size() const {
  return orientation_ == Orientation::Portrait ? Vec2{720.0f, 1280.0f} : Vec2{1280.0f, 720.0f};
}

void Device::open_url(const std::string& url) {
  last_url_ = url;
  log_->info("opening {}", url);
  if (url_handler_) url_handler_(url);
}

}  // namespace qb::platform
