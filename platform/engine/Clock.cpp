/*
 * Measures seconds since construction on the steady clock, subtracting whole nanoseconds before
 * the conversion to double so that small differences stay precise.
 */
#include "platform/engine/Clock.h"

#include <chrono>

namespace qb::platform {

namespace {
long long steady_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
}  // namespace

RealClock::RealClock() : origin_ns_(steady_ns()) {}
double RealClock::now() const { return static_cast<double>(steady_ns() - origin_ns_) * 1e-9; }

}  // namespace qb::platform
