#pragma once
// The games whose whole online match the benchmarks simulate: one line each in Matches.cpp.
#include <string>
#include <vector>

#include "testing/VsComputer.h"

namespace qb::bench {

struct MatchEntry {
  std::string name;
  testing::VsComputerMatch match;  // seed 1; the benchmarks vary it
};

const std::vector<MatchEntry>& matches();

}  // namespace qb::bench
