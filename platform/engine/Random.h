#pragma once
#include <cstdint>
#include <random>

namespace qb::platform {

// The device's shared random generator. Seedable so tests and bot opponents are repeatable.
class Random {
 public:
  explicit Random(std::uint64_t seed = 0x5eed'1234u) : engine_(seed) {}

  void seed(std::uint64_t seed) { engine_.seed(seed); }
  // An integer from the first bound, inclusive, towards the second, exclusive: [a, b) when a < b,
  // (b, a] when b < a (so range(-1, -3) is -1 or -2), and a when they are equal.
  int range(int a, int b);
  // Float in [min, max], both bounds inclusive; the bounds may come in either order.
  float range(float min, float max);
  // Float in [0, 1], both inclusive.
  float value();

 private:
  std::mt19937_64 engine_;
};

}  // namespace qb::platform
