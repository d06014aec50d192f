/*
 * Keeps the consent answer and the banner state of one device and logs each state-changing call in
 * a history. The constructor loads a stored answer, and set_consent writes a new one back. The
 * banner counts as visible from two separate flags, so show_banner and initialize may come in
 * either order.
 */
#include "platform/ads/AdService.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/engine/AtomicFile.h"
#include "platform/engine/Log.h"

namespace qb::platform {

AdService::AdService(Log& log, std::string consent_file) : log_(&log), file_(std::move(consent_file)) {
  load();
}

void AdService::load() {
  if (file_.empty()) return;
  std::ifstream in(file_);
  if (!in) return;  // no answer given yet
  try {
    const auto j = nlohmann::json::parse(in);
    // Only a boolean counts as an answer. Anything else leaves consent_set_ false, as if the user
    // had never been asked.
    if (j.is_object() && j.contains("consent") && j["consent"].is_boolean()) {
      consent_set_ = true;
      consent_ = j["consent"].get<bool>();
      return;
    }
    log_->warn("advert consent file {} has an unexpected shape; asking again", file_);
  } catch (const nlohmann::json::exception&) {
    log_->warn("advert consent file {} is unreadable; asking again", file_);
  }
}

void AdService::save() const {
  if (file_.empty()) return;
  const nlohmann::json j = {{"version", 1}, {"consent", consent_}};
  const AtomicWrite w = write_file_atomically(file_, j.dump(2) + "\n");
  // A failed write costs only persistence: the new answer still holds in memory for this run.
  if (!w.ok) log_->warn("could not save the advert consent to {}: {}", file_, w.error);
}

// Without a time source events are stamped 0. The pointer is read at each call, so its target must
// outlive its use here.
void AdService::record(Call c, bool v) { history_.push_back({c, now_ ? *now_ : 0.0, v}); }

void AdService::set_consent(bool given) {
  consent_set_ = true;
  consent_ = given;
  record(Call::SetConsent, given);
  save();
}

void AdService::initialize() {
  record(Call::Initialize);
  // Repeated calls are all recorded in the history, but only the first is logged.
  if (!initialized_) log_->info("advertising service initialised (consent: {})", consent_ ? "yes" : "no");
  initialized_ = true;
}

void AdService::show_banner() {
  record(Call::ShowBanner);
  banner_requested_ = true;
}

void AdService::hide_banner() {
  record(Call::HideBanner);
  banner_requested_ = false;
}

float AdService::banner_height(float screen_width, float screen_height) {
  return std::round(std::min(screen_width, screen_height) * 0.08f * 2.0f) / 2.0f + 40.0f;
}

}  // namespace qb::platform
