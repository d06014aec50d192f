#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "relay/protocol/Messages.h"

namespace qb::relay {

enum class DecodeError : std::uint8_t {
  None = 0,
  Empty,         // zero bytes
  Oversized,     // larger than kMaxReliableMessageBytes (kMaxRelayedMessageBytes from the relay)
  Malformed,     // not one complete msgpack value, trailing bytes, or a msgpack limit exceeded
  UnknownType,   // a message type this side does not receive
  BadField,      // wrong field count, type, range or a non-finite float
  TooLong,       // a text or list field beyond its limit
  BadText,       // a text field that is not valid UTF-8
};

std::string_view decode_error_name(DecodeError error);

// Outcome of decoding untrusted bytes: a message, or why there is none. Never throws.
template <class T>
struct Decoded {
  std::optional<T> value;
  DecodeError error = DecodeError::None;

  explicit operator bool() const { return value.has_value(); }
  const T& operator*() const { return *value; }
  const T* operator->() const { return &*value; }
};

void encode(const ClientMessage& message, std::vector<std::uint8_t>& out);  // appends
void encode(const ServerMessage& message, std::vector<std::uint8_t>& out);  // appends
std::vector<std::uint8_t> encode(const ClientMessage& message);
std::vector<std::uint8_t> encode(const ServerMessage& message);

Decoded<ClientMessage> decode_client_message(std::span<const std::uint8_t> bytes);
Decoded<ServerMessage> decode_server_message(std::span<const std::uint8_t> bytes);

// The channel a message travels on: position updates on Unreliable, everything else Reliable.
Channel channel_of(const ClientMessage& message);
Channel channel_of(const ServerMessage& message);
std::size_t max_message_bytes(Channel channel);

}  // namespace qb::relay
