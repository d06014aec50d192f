/*
 * Builds one sample from two text files under /proc: the user and system clock ticks in stat
 * become seconds, and the resident size in status becomes MiB. An unreadable stat gives no sample
 * at all, while a status without the size line leaves the memory at 0.
 */
#include "relay/loadgen/ProcessSample.h"

#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

namespace qb::relay {

std::optional<ProcessSample> ProcessSample::read(pid_t pid) {
  const std::string base = "/proc/" + std::to_string(pid);
  std::ifstream stat(base + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return std::nullopt;
  // The command name (field 2) may hold spaces; the fields after its closing parenthesis are fixed.
  const auto close = line.rfind(')');
  if (close == std::string::npos) return std::nullopt;
  // Skips the parenthesis and the space after it, so the first word read is field 3, where the
  // loop starts counting.
  std::istringstream fields(line.substr(close + 2));
  std::string field;
  unsigned long long utime = 0, stime = 0;
  for (int index = 3; fields >> field; ++index) {
    if (index == 14) utime = std::stoull(field);
    if (index == 15) {
      stime = std::stoull(field);
      break;
    }
  }
  ProcessSample sample;
  sample.cpu_seconds = static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));

  std::ifstream status(base + "/status");
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) {
      sample.rss_mib = std::stod(line.substr(6)) / 1024.0;  // kB
      break;
    }
  }
  return sample;
}

}  // namespace qb::relay
