/*
 * Maps Code and DisconnectReason values to fixed English text. Codes are looked up in one table
 * through find, which serves both code_message and code_name, while disconnect reasons go through
 * a switch. Values without an entry get a fallback text, so a number cast from the wire is
 * acceptable input. The returned views refer to string literals and stay valid for the whole
 * program.
 */
#include "relay/protocol/Codes.h"

namespace qb::relay {

namespace {

struct CodeText {
  Code code;
  std::string_view name;
  std::string_view message;
};

// A code without a row here still compiles and shows up as "unknown error", so a new Code needs a
// row as well. Codes have gaps, such as 3 to 10, so a row's position is not its code.
constexpr CodeText kCodeTexts[] = {
    {Code::Ok, "ok", "ok"},
    {Code::WrongAppId, "wrong_app_id", "this relay serves another application"},
    {Code::WrongProtocolVersion, "wrong_protocol_version", "protocol version not supported; update the game"},
    {Code::HelloRequired, "hello_required", "the first message must be Hello"},
    {Code::RoomNameInvalid, "room_name_invalid", "room name is empty, too long or contains control characters"},
    {Code::RoomOptionsInvalid, "room_options_invalid", "room options out of range"},
    {Code::RoomAlreadyExists, "room_already_exists", "a room with this name already exists"},
    {Code::RoomNotFound, "room_not_found", "no room with this name"},
    {Code::RoomFull, "room_full", "the room is full"},
    {Code::AlreadyInRoom, "already_in_room", "already in a room; leave it first"},
    {Code::TooManyAttempts, "too_many_attempts", "too many failed attempts; wait and try again"},
    {Code::NotInRoom, "not_in_room", "not in a room"},
    {Code::RelayBusy, "relay_busy", "relay busy"},
    {Code::ViewIdOutOfRange, "view_id_out_of_range", "view id outside the sender's range"},
    {Code::ViewIdInUse, "view_id_in_use", "view id already used in this room"},
    {Code::ObjectLimit, "object_limit", "too many networked objects in this room"},
};

// Linear search by value; returns a pointer into the static table, or null when no row matches,
// which both callers check.
const CodeText* find(Code code) {
  for (const auto& entry : kCodeTexts) {
    if (entry.code == code) return &entry;
  }
  return nullptr;
}

}  // namespace

std::string_view code_message(Code code) {
  const CodeText* entry = find(code);
  return entry ? entry->message : "unknown error";
}

std::string_view code_name(Code code) {
  const CodeText* entry = find(code);
  return entry ? entry->name : "unknown";
}

std::string_view disconnect_reason_name(DisconnectReason reason) {
  switch (reason) {
    case DisconnectReason::None: return "none";
    case DisconnectReason::Refused: return "refused";
    case DisconnectReason::Malformed: return "malformed";
    case DisconnectReason::ServerShutdown: return "server_shutdown";
    case DisconnectReason::HandshakeTimeout: return "handshake_timeout";
    case DisconnectReason::TimedOut: return "timed_out";
    case DisconnectReason::RelayFull: return "relay_full";
    case DisconnectReason::AddressLimit: return "address_limit";
    case DisconnectReason::QueueOverflow: return "queue_overflow";
  }
  // Reached for values outside the enumerators. With no default label in the switch, compiler
  // warnings can still point out a missing reason.
  return "unknown";
}

}  // namespace qb::relay
