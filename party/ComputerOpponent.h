#pragma once
// The computer as the friend in a party: a second, hidden device in the same process (silent
// sound, settings in memory only, nickname "Computer", never drawn) that goes online, types the
// party code and joins as a friend would, then plays through its own device's input while its
// game's Bot decides. It accepts every replay and goes away when the player leaves the party or
// the scene changes. A service of the player's device, which steps it at the end of each frame.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/engine/Subsystem.h"

namespace qb::platform {
class Device;
class NetworkService;
}  // namespace qb::platform

namespace qb::party {

class Bot;
class BotInput;
class CodeJoiner;

class ComputerOpponent : public platform::Subsystem {
 public:
  // Makes the hidden device: services installed with silent sound and settings in memory, its
  // network reaching the relay the player's device is on, on the player's clock, the app's scenes
  // registered. `seed` seeds its random generator.
  using DeviceMaker = std::function<std::unique_ptr<platform::Device>(std::uint64_t seed)>;

  static constexpr const char* kNickname = "Computer";
  static constexpr double kJoinTimeout = 15.0;  // seconds from start() until it must be in the party

  ComputerOpponent(platform::Device& player, DeviceMaker make_device);
  ~ComputerOpponent() override;
  ComputerOpponent(const ComputerOpponent&) = delete;
  ComputerOpponent& operator=(const ComputerOpponent&) = delete;

  // Sends the computer to the party `code`, in the player's current scene. False when there is
  // no scene or no device could be made.
  bool start(const std::string& code);
  // The hidden device goes at once; its connection closes politely.
  void stop();
  bool running() const { return device_ != nullptr; }
  // In the party and playing.
  bool joined() const { return phase_ == Phase::Playing; }
  platform::Device* device() const { return device_.get(); }
  Bot* bot() const { return bot_.get(); }
  // Told, once, when the computer cannot get into the party (the relay refused the join or the
  // connection, or it took longer than kJoinTimeout); the computer is already gone by then.
  std::function<void(const std::string& why)> on_failed;

  void on_frame_end(platform::Device&) override;
  void on_scene_unloading(platform::Device&, platform::Scene&) override;

 private:
  enum class Phase {
    Idle,     // no computer
    Joining,  // going online and typing the code
    Playing,  // in the party: the bot decides, replays are accepted
  };
  // One frame of the shared behaviour. Returns why the computer failed, or empty.
  std::string drive(double now);
  platform::NetworkService* net() const;

  platform::Device* player_;
  DeviceMaker make_device_;
  std::unique_ptr<platform::Device> device_;
  std::unique_ptr<BotInput> hands_;
  std::unique_ptr<Bot> bot_;
  std::unique_ptr<CodeJoiner> joiner_;
  Phase phase_ = Phase::Idle;
  std::string code_;
  double started_at_ = 0.0;   // player's clock
  double last_decide_ = 0.0;  // player's clock
  double accept_at_ = -1.0;   // when the replay request on the computer's screen gets accepted
  bool leaving_ = false;      // the player's party is gone: stop after this frame
};

}  // namespace qb::party
