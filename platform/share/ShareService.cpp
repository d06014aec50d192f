/*
 * Stores and counts each share and logs it before the handler, if set, receives the stored copy.
 */
#include "platform/share/ShareService.h"

#include "platform/engine/Log.h"

namespace qb::platform {

void ShareService::share_text(Share share) {
  last_ = std::move(share);
  ++count_;
  log_->info("sharing \"{}\" ({})", last_.subject, last_.chooser_title);
  if (handler_) handler_(last_);
}

}  // namespace qb::platform
