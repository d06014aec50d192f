#pragma once
// A device with Input and the UiSystem, a scene built by the test, and pointer helpers.
#include <functional>

#include "platform/engine/Device.h"
#include "platform/engine/Scene.h"
#include "platform/input/Input.h"
#include "platform/ui/UiBuilder.h"
#include "platform/ui/UiSystem.h"

namespace qb::platform::testing {

struct UiRig {
  Device device;
  Input& input = device.add_subsystem<Input>();
  UiSystem& ui = device.add_subsystem<UiSystem>(device);

  void build(std::function<void(Scene&)> fn) {
    device.scenes().add(0, "ui", std::move(fn));
    device.load_scene_now(0);
    frame();
  }
  void frame() { device.run_frame(1.0f / 60.0f); }
  void tap(Vec2 p) {
    input.pointer_down(p);
    input.pointer_up(p);
    frame();
  }
  GameObject& find(const char* name) { return *device.scene()->find(name); }
  template <class T>
  T& get(const char* name) {
    return *find(name).get_component<T>();
  }
};

}  // namespace qb::platform::testing
