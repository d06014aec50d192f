#pragma once

namespace qb::platform {

// Source of wall time for a device's frame loop. The app uses the real clock; tests and headless
// runs use a virtual clock that moves only when told, so every run is deterministic.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual double now() const = 0;  // seconds since an arbitrary origin, never decreasing
};

class VirtualClock final : public Clock {
 public:
  double now() const override { return now_; }
  void advance(double seconds) {
    if (seconds > 0) now_ += seconds;
  }

 private:
  double now_ = 0.0;
};

class RealClock final : public Clock {
 public:
  RealClock();
  double now() const override;

 private:
  long long origin_ns_;
};

}  // namespace qb::platform
