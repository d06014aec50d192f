#pragma once
#include <cstddef>
#include <cstdint>

namespace qb::relay {

// Wire limits. Both sides enforce them: the client refuses to send what the relay would drop, and
// the relay drops (and counts) whatever exceeds them.

inline constexpr std::uint32_t kProtocolVersion = 1;

inline constexpr std::size_t kMaxReliableMessageBytes = 4096;   // one message on channel 0
inline constexpr std::size_t kMaxUnreliableMessageBytes = 128;  // one position update on channel 1
// What a client accepts from the relay: a forwarded RPC gains the sender's actor number.
inline constexpr std::size_t kMaxRelayedMessageBytes = kMaxReliableMessageBytes + 16;

inline constexpr std::size_t kMaxAppIdBytes = 64;
inline constexpr std::size_t kMaxNicknameChars = 24;        // code points, after sanitising
inline constexpr std::size_t kMaxNicknameWireBytes = 256;   // raw text accepted before sanitising
inline constexpr std::size_t kMaxRoomNameBytes = 32;
inline constexpr std::size_t kMaxLobbyBytes = 32;
inline constexpr std::size_t kMaxHostBytes = 253;  // a host name in a Redirect
inline constexpr int kMinRoomMembers = 1;
inline constexpr int kMaxRoomMembers = 16;

inline constexpr std::size_t kMaxRpcArgs = 16;
inline constexpr std::size_t kMaxRpcTextArgBytes = 512;
inline constexpr std::size_t kMaxMethodNameBytes = 64;
inline constexpr std::size_t kMaxTemplateNameBytes = 64;

// View ids. Actor N allocates ids in [N * kViewIdsPerActor, N * kViewIdsPerActor + kViewIdsPerActor - 1];
// ids in [1, kViewIdsPerActor - 1] are scene objects owned by the master client; 0 means "no object".
inline constexpr std::int32_t kViewIdsPerActor = 100000;
// The highest actor number a room hands out, so that every actor's id range fits an int32.
inline constexpr std::int32_t kMaxActorNumber = 21473;
inline constexpr std::size_t kMaxObjectsPerRoom = 2048;
inline constexpr std::size_t kMaxDestroyedSceneObjects = 2048;

// msgpack nesting: message array -> field array (vector, args, member list) -> member entry.
inline constexpr std::size_t kMaxMessageDepth = 4;
// Largest array anywhere in a message: the member list of a full room, or the arguments of an RPC.
inline constexpr std::size_t kMaxArrayElements = 16;

}  // namespace qb::relay
