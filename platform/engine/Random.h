#pragma once
#include <cstdint>
#include <random>

namespace qb::platform {

// The device's shared random generator. Seedable so tests and bot opponents are repeatable.
class Random {
 public:
  explicit Random(std::uint64_t seed = 0x5eed'1234u) : engine_(seed) {}

  void seed(std::uint64_t seed) { engine_.seed(seed); }
  // Integer in [min, max): lower bound inclusive, upper exclusive; returns min when max <= min.
  int range(int min, int max);
  // Float in [min, max], both bounds inclusive; the bounds may come in either order.
  float range(float min, float max);
  // Float in [0, 1], both inclusive.
  float value();

 private:
  std::mt19937_64 engine_;
};

}  // namespace qb::platform
