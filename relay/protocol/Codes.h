#pragma once
#include <cstdint>
#include <string_view>

namespace qb::relay {

// The two ENet channels.
enum class Channel : std::uint8_t {
  Reliable = 0,    // reliable, ordered: control, RPCs, spawns, destroys
  Unreliable = 1,  // unreliable, sequenced: position updates
};
inline constexpr std::uint8_t kChannelCount = 2;

// Result codes carried by Refused, CreateRoomFailed, JoinRoomFailed and Rejected. Stable on the wire.
enum class Code : std::uint16_t {
  Ok = 0,
  WrongAppId = 1,
  WrongProtocolVersion = 2,
  HelloRequired = 3,
  RoomNameInvalid = 10,
  RoomOptionsInvalid = 11,
  RoomAlreadyExists = 12,
  RoomNotFound = 13,
  RoomFull = 14,
  AlreadyInRoom = 15,
  TooManyAttempts = 16,
  NotInRoom = 17,
  RelayBusy = 18,  // CreateRoomFailed (and JoinRoomFailed without its directory): try again shortly
  ViewIdOutOfRange = 20,
  ViewIdInUse = 21,
  ObjectLimit = 22,
};

// The 32-bit data of an ENet disconnect sent by the relay. Stable on the wire.
enum class DisconnectReason : std::uint32_t {
  None = 0,              // the client left, or no reason given
  Refused = 1,           // handshake refused; a Refused message with the code came first
  Malformed = 2,         // too many malformed or oversized packets
  ServerShutdown = 3,    // the relay is stopping
  HandshakeTimeout = 4,  // no Hello in time
  TimedOut = 5,          // the peer stopped answering (told to the core by its host)
  RelayFull = 6,         // every connection slot of the relay is taken
  AddressLimit = 7,      // too many connections from the peer's address
  QueueOverflow = 8,     // the peer did not take its messages; its outgoing queue went over the cap
};

// Short English text for a code, as sent in the message field of failures.
std::string_view code_message(Code code);
std::string_view code_name(Code code);
std::string_view disconnect_reason_name(DisconnectReason reason);

}  // namespace qb::relay
