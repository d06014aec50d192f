#pragma once
#include <optional>
#include <sys/types.h>

namespace qb::relay {

// CPU time and resident memory of a process, read from /proc.
struct ProcessSample {
  double cpu_seconds = 0.0;  // user + system
  double rss_mib = 0.0;

  static std::optional<ProcessSample> read(pid_t pid);
};

}  // namespace qb::relay
