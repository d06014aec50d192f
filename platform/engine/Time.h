#pragma once

namespace qb::platform {

// Frame timing of one device, as components see it.
struct Time {
  double time = 0.0;                 // scaled seconds since the device started
  double unscaled_time = 0.0;        // real (clock) seconds since the device started
  float delta_time = 0.0f;           // scaled seconds of the current frame; fixed step inside physics ticks
  float unscaled_delta_time = 0.0f;  // clock seconds of the current frame
  float time_scale = 1.0f;           // 0 pauses scaled time; physics stops with it
  long long frame_count = 0;         // frames run so far
  bool in_fixed_step = false;        // true while physics ticks run

  static constexpr float kFixedDeltaTime = 0.02f;  // physics step, seconds
  static constexpr float kMaxDeltaTime = 0.25f;    // longer frames are clamped to this (seconds)
};

}  // namespace qb::platform
