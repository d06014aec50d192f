#pragma once
#include "platform/engine/Scopes.h"

namespace qb::platform {

class Device;
class Scene;

// A service plugged into a device's frame loop (input, network, physics, tweens, drawing).
// Each hook runs at its place in the frame order of docs/engine.md, in registration order.
class Subsystem {
 public:
  virtual ~Subsystem() = default;
  virtual void on_input(Device&) {}                    // 1. sample input, resolve the tap target
  virtual void on_network(Device&) {}                  // 2. deliver network messages
  virtual void on_physics_step(Device&, float) {}      // 3. after the physics ticks of one step
  virtual void on_before_update(Device&) {}            // 4. before frame ticks (tap callbacks)
  virtual void on_after_routines(Device&) {}           // 5. after routines and delayed calls (tweens)
  virtual void on_draw(Device&) {}                     // 6. drawing
  virtual void on_frame_end(Device&) {}                // 7. after destroys and scene loads
  virtual void on_scene_unloading(Device&, Scene&) {}  // before the scene's objects are destroyed
  virtual void on_scene_unloaded(Device&) {}           // after its objects are destroyed
  virtual void on_scene_loaded(Device&, Scene&) {}     // after a new scene is built and created
  // Scope `closed` (and every scope inside it) closed: end what of it this service holds. Runs
  // after its routines and delayed calls end and before its objects are destroyed.
  virtual void on_scope_closed(Device&, ScopeId /*closed*/) {}
};

}  // namespace qb::platform
