#pragma once
// Interim in-memory settings store (replaced by the persistent version).
#include <map>
#include <string>
#include <variant>

namespace qb::platform {
class Log;
class Settings {
 public:
  explicit Settings(Log& log) : log_(&log) {}
  Settings(const std::string& path, Log& log) : path_(path), log_(&log) {}
  int get_int(const std::string& k, int d = 0) const;
  float get_float(const std::string& k, float d = 0.f) const;
  std::string get_string(const std::string& k, const std::string& d = "") const;
  void set_int(const std::string& k, int v) { v_[k] = v; }
  void set_float(const std::string& k, float v) { v_[k] = v; }
  void set_string(const std::string& k, const std::string& v) { v_[k] = v; }
  bool has(const std::string& k) const { return v_.count(k) != 0; }
  void remove(const std::string& k) { v_.erase(k); }

 private:
  std::string path_;
  Log* log_;
  std::map<std::string, std::variant<int, float, std::string>> v_;
};
}  // namespace qb::platform
