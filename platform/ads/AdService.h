#pragma once
#include <string>
#include <vector>

#include "platform/engine/Subsystem.h"

namespace qb::platform {

class Log;

// The advertising service of a device: the user's consent answer (kept in the service's own file,
// never in the settings store), initialisation, and a banner at the bottom of the screen in an
// adaptive height. No ad network is reachable from the desktop, so the banner is a house banner
// for Quillbox itself; the front end draws it while `banner_visible()`.
class AdService : public Subsystem {
 public:
  enum class Call { SetConsent, Initialize, ShowBanner, HideBanner };
  struct Event {
    Call call;
    double time;       // device time of the call, seconds
    bool value = false;  // SetConsent: the answer
  };

  // `consent_file` empty keeps the answer in memory only (tests).
  AdService(Log& log, std::string consent_file);

  bool consent_set() const { return consent_set_; }
  bool consent() const { return consent_; }
  void set_consent(bool given);
  void initialize();
  bool initialized() const { return initialized_; }
  // A show before initialisation is kept and takes effect when the service is initialised.
  void show_banner();
  void hide_banner();
  bool banner_requested() const { return banner_requested_; }
  bool banner_visible() const { return banner_requested_ && initialized_; }
  // Adaptive banner height in reference units for a screen of that size (about 8% of the short side).
  static float banner_height(float screen_width, float screen_height);

  // Every call in order, for tests and diagnostics.
  const std::vector<Event>& history() const { return history_; }
  void set_time_source(const double* now) { now_ = now; }

 private:
  void load();
  void save() const;
  void record(Call c, bool v = false);

  Log* log_;
  std::string file_;
  bool consent_set_ = false;
  bool consent_ = false;
  bool initialized_ = false;
  bool banner_requested_ = false;
  std::vector<Event> history_;
  const double* now_ = nullptr;
};

}  // namespace qb::platform
