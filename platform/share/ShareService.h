#pragma once
#include <functional>
#include <string>

#include "platform/engine/Subsystem.h"

namespace qb::platform {

class Log;

// Plain-text sharing and the store page. A phone would open its share sheet; the desktop has none,
// so the front end's handler puts the text on the clipboard and shows a short notice instead.
class ShareService : public Subsystem {
 public:
  struct Share {
    std::string subject;
    std::string text;
    std::string chooser_title;
  };
  using Handler = std::function<void(const Share&)>;

  explicit ShareService(Log& log) : log_(&log) {}

  void share_text(Share share);
  void set_handler(Handler h) { handler_ = std::move(h); }
  // The last share, for tests; empty fields when nothing was shared.
  const Share& last_share() const { return last_; }
  int share_count() const { return count_; }

  // The notice the front end shows after a share, and for how long (device seconds).
  const std::string& notice() const { return notice_; }
  void set_notice(std::string text) { notice_ = std::move(text); }

 private:
  Log* log_;
  Handler handler_;
  Share last_;
  int count_ = 0;
  std::string notice_;
};

}  // namespace qb::platform
