#include "party/CodeJoiner.h"

#include "party/BotInput.h"
#include "platform/engine/Device.h"
#include "platform/net/NetworkService.h"

namespace qb::party {

namespace {
// Frames the online button gets to bring up the connecting panel or the online menu.
constexpr int kConnectingFrames = 3;
}  // namespace

CodeJoiner::CodeJoiner(platform::Device& device, BotInput& hands, std::string code)
    : device_(&device), hands_(&hands), code_(std::move(code)) {}

CodeJoiner::Result CodeJoiner::fail(std::string why) {
  why_ = std::move(why);
  phase_ = Phase::Done;
  return Result::Failed;
}

CodeJoiner::Result CodeJoiner::tick() {
  auto* n = device_->subsystem<platform::NetworkService>();
  if (!n) return fail("the device has no network");
  if (phase_ == Phase::Done) return why_.empty() ? Result::Joined : Result::Failed;
  if (hands_->busy()) return Result::Working;
  // Nothing is on screen before the first frame; a nickname asked for comes first.
  if (device_->time().frame_count == 0 || hands_->visible("NicknamePanel")) return Result::Working;
  switch (phase_) {
    case Phase::GoingOnline:
      if (hands_->visible("MultiplayerManiMenu")) {
        if (hands_->press("JoinPartyButton")) phase_ = Phase::OpeningJoin;
        return Result::Working;
      }
      if (!pressed_online_) {
        pressed_online_ = hands_->press("OnlineButton");
        return Result::Working;
      }
      if (n->is_connected()) seen_connected_ = true;
      // A connection that failed or dropped reloads the scene: no connecting panel, no menu.
      if (++frames_online_ > kConnectingFrames && !n->is_connected() &&
          (seen_connected_ || !hands_->visible("ConnectingPanel"))) {
        return fail("the relay did not take the connection");
      }
      return Result::Working;
    case Phase::OpeningJoin:
      if (hands_->visible("JoiPartcCodeField") && hands_->type("JoiPartcCodeField", code_) &&
          hands_->press("JoinButton")) {
        phase_ = Phase::Joining;
      }
      return Result::Working;
    case Phase::Joining:
      if (n->in_room() && n->room_name() == code_) {
        phase_ = Phase::Done;
        return Result::Joined;
      }
      if (hands_->visible("ConnectionFailedPanel")) return fail("the relay refused the join");
      if (!n->is_connected()) return fail("the connection to the relay was lost");
      return Result::Working;
    case Phase::Done:
      break;
  }
  return Result::Working;
}

}  // namespace qb::party
