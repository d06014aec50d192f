/*
 * Turns messages into MessagePack arrays and back, with element 0 holding the message type and the
 * fields following in a fixed order. For sending, encode visits the variant, and the matching pack
 * overload writes through Packer into the caller's vector. For receiving, decode checks size and
 * structure, picks a reader by type from the table for that direction, and the reader pulls fields
 * through FieldReader before finish accepts or refuses the whole message. Each pack function and
 * its read counterpart must agree on field order and count. Bad input comes back as a DecodeError,
 * and no state changes between calls.
 */
#include "relay/protocol/Codec.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <msgpack.hpp>
#include <type_traits>

#include "relay/protocol/Limits.h"
#include "relay/protocol/Text.h"

namespace qb::relay {

namespace {

// ---------------------------------------------------------------- encoding

// Appends packed bytes to a vector; the packer's output concept.
struct VectorWriter {
  // Borrowed from the caller, so the vector must outlive the writer. Bytes are added after
  // whatever it already holds.
  std::vector<std::uint8_t>& out;
  void write(const char* data, std::size_t size) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(data);
    out.insert(out.end(), bytes, bytes + size);
  }
};

// msgpack's pack_float writes integral values as integers; RPC arguments must keep their type, so
// floats always go out as float32 (0xca, big-endian bits).
class Packer : public msgpack::packer<VectorWriter> {
 public:
  // The base class keeps its stream reference private, so a second one is held here for f32 to
  // write raw bytes.
  explicit Packer(VectorWriter& writer) : msgpack::packer<VectorWriter>(writer), writer_(writer) {}

  // memcpy reads the bit pattern without breaking aliasing rules, and the shifts give the same
  // byte order on any host. For example, 1.0f has the bits 0x3f800000 and goes out as ca 3f 80 00
  // 00.
  void f32(float value) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    const char bytes[5] = {static_cast<char>(0xca), static_cast<char>(bits >> 24), static_cast<char>(bits >> 16),
                           static_cast<char>(bits >> 8), static_cast<char>(bits)};
    writer_.write(bytes, sizeof bytes);
  }

 private:
  VectorWriter& writer_;
};

// fields leaves out the type, so a message with one field becomes an array of two. The count must
// match the values packed afterwards: too few or too many shift the array boundaries and the
// receiver refuses the message.
void pack_header(Packer& p, MessageType type, std::uint32_t fields) {
  p.pack_array(fields + 1);
  p.pack_uint8(static_cast<std::uint8_t>(type));
}

// The length is in bytes, not characters, which is also how the decoder's text limits are
// measured.
void pack_text(Packer& p, std::string_view text) {
  p.pack_str(static_cast<std::uint32_t>(text.size()));
  p.pack_str_body(text.data(), static_cast<std::uint32_t>(text.size()));
}

// A vector is a nested array and counts as one field in the header, which is why Spawn declares 4
// fields although it carries seven floats.
void pack_vec3(Packer& p, const Vec3& v) {
  p.pack_array(3);
  p.f32(v.x);
  p.f32(v.y);
  p.f32(v.z);
}

void pack_quat(Packer& p, const Quat& q) {
  p.pack_array(4);
  p.f32(q.x);
  p.f32(q.y);
  p.f32(q.z);
  p.f32(q.w);
}

// Each argument keeps its type on the wire: the integer 2 is packed as an integer, while 2.0f is
// packed as ca 40 00 00 00 and comes back as a float. args() on the receiving side relies on this
// to rebuild the same variant alternative.
void pack_args(Packer& p, const std::vector<RpcArg>& args) {
  p.pack_array(static_cast<std::uint32_t>(args.size()));
  for (const RpcArg& arg : args) {
    if (const auto* i = std::get_if<std::int32_t>(&arg)) {
      p.pack_int32(*i);
    } else if (const auto* f = std::get_if<float>(&arg)) {
      p.f32(*f);
    } else {
      pack_text(p, std::get<std::string>(arg));
    }
  }
}

// msgpack picks the shortest integer form for the value, so the reader checks the number's range
// and not its encoded width.
void pack_code(Packer& p, Code code) { p.pack_uint16(static_cast<std::uint16_t>(code)); }

// The pack overloads from here on are chosen by std::visit in encode. A new alternative in either
// message variant needs its own overload, or encode does not compile.
void pack(Packer& p, const Hello& m) {
  pack_header(p, MessageType::Hello, 3);
  pack_text(p, m.app_id);
  p.pack_uint32(m.protocol_version);
  pack_text(p, m.nickname);
}
void pack(Packer& p, const SetNickname& m) {
  pack_header(p, MessageType::SetNickname, 1);
  pack_text(p, m.nickname);
}
void pack(Packer& p, const CreateRoom& m) {
  pack_header(p, MessageType::CreateRoom, 5);
  pack_text(p, m.name);
  p.pack(m.visible);
  p.pack_int32(m.max_members);
  p.pack(m.publish_user_ids);
  pack_text(p, m.lobby);
}
void pack(Packer& p, const JoinRoom& m) {
  pack_header(p, MessageType::JoinRoom, 1);
  pack_text(p, m.name);
}
void pack(Packer& p, const LeaveRoom& m) {
  pack_header(p, MessageType::LeaveRoom, 1);
  p.pack(m.keep_inactive);
}
void pack(Packer& p, const Rpc& m) {
  pack_header(p, MessageType::Rpc, 4);
  p.pack_int32(m.view_id);
  pack_text(p, m.method);
  p.pack_uint8(static_cast<std::uint8_t>(m.target));
  pack_args(p, m.args);
}
void pack(Packer& p, const Spawn& m) {
  pack_header(p, MessageType::Spawn, 4);
  p.pack_int32(m.view_id);
  pack_text(p, m.template_name);
  pack_vec3(p, m.position);
  pack_quat(p, m.rotation);
}
void pack(Packer& p, const Destroy& m) {
  pack_header(p, MessageType::Destroy, 1);
  p.pack_int32(m.view_id);
}
void pack(Packer& p, const Forget& m) {
  pack_header(p, MessageType::Forget, 1);
  p.pack_int32(m.view_id);
}
// Shared by Transform and TransformEvent, which differ only in type number. The optional scale has
// no flag of its own: its presence shows in the array size, 5 elements with it and 4 without,
// counting the type.
template <class T>
void pack_transform(Packer& p, MessageType type, const T& m) {
  pack_header(p, type, m.scale ? 4 : 3);
  p.pack_int32(m.view_id);
  pack_vec3(p, m.position);
  pack_quat(p, m.rotation);
  if (m.scale) pack_vec3(p, *m.scale);
}
void pack(Packer& p, const Transform& m) { pack_transform(p, MessageType::Transform, m); }

void pack(Packer& p, const Welcome& m) {
  pack_header(p, MessageType::Welcome, 1);
  pack_text(p, m.nickname);
}
// The three failure messages share one layout, a numeric code followed by text, and read_failure
// is the counterpart.
template <class T>
void pack_failure(Packer& p, MessageType type, const T& m) {
  pack_header(p, type, 2);
  pack_code(p, m.code);
  pack_text(p, m.message);
}
void pack(Packer& p, const Refused& m) { pack_failure(p, MessageType::Refused, m); }
void pack(Packer& p, const CreateRoomFailed& m) { pack_failure(p, MessageType::CreateRoomFailed, m); }
void pack(Packer& p, const JoinRoomFailed& m) { pack_failure(p, MessageType::JoinRoomFailed, m); }
// The member list is one field holding an array of two-element arrays, actor then nickname. These
// inner arrays have no type element, which read_joined_room has to allow for.
void pack(Packer& p, const JoinedRoom& m) {
  pack_header(p, MessageType::JoinedRoom, 5);
  pack_text(p, m.room_name);
  p.pack_int32(m.actor);
  p.pack_int32(m.master_actor);
  p.pack(m.created);
  p.pack_array(static_cast<std::uint32_t>(m.members.size()));
  for (const Member& member : m.members) {
    p.pack_array(2);
    p.pack_int32(member.actor);
    pack_text(p, member.nickname);
  }
}
void pack(Packer& p, const MemberEntered& m) {
  pack_header(p, MessageType::MemberEntered, 2);
  p.pack_int32(m.actor);
  pack_text(p, m.nickname);
}
void pack(Packer& p, const MemberLeft& m) {
  pack_header(p, MessageType::MemberLeft, 1);
  p.pack_int32(m.actor);
}
void pack(Packer& p, const MasterSwitched& m) {
  pack_header(p, MessageType::MasterSwitched, 1);
  p.pack_int32(m.actor);
}
// No fields, so the message is an array holding just the type.
void pack(Packer& p, const LeftRoom&) { pack_header(p, MessageType::LeftRoom, 0); }
void pack(Packer& p, const RpcEvent& m) {
  pack_header(p, MessageType::RpcEvent, 4);
  p.pack_int32(m.sender_actor);
  p.pack_int32(m.view_id);
  pack_text(p, m.method);
  pack_args(p, m.args);
}
// The same fields as Spawn in the same order, with the owner's actor number put in front.
void pack(Packer& p, const Spawned& m) {
  pack_header(p, MessageType::Spawned, 5);
  p.pack_int32(m.owner_actor);
  p.pack_int32(m.view_id);
  pack_text(p, m.template_name);
  pack_vec3(p, m.position);
  pack_quat(p, m.rotation);
}
void pack(Packer& p, const Destroyed& m) {
  pack_header(p, MessageType::Destroyed, 1);
  p.pack_int32(m.view_id);
}
void pack(Packer& p, const TransformEvent& m) { pack_transform(p, MessageType::TransformEvent, m); }
void pack(Packer& p, const Redirect& m) {
  pack_header(p, MessageType::Redirect, 3);
  pack_text(p, m.room_name);
  pack_text(p, m.host);
  p.pack_uint16(m.port);
}
// request carries the type number of the message being refused, so the receiver can tell which
// kind of request failed.
void pack(Packer& p, const Rejected& m) {
  pack_header(p, MessageType::Rejected, 3);
  p.pack_uint8(static_cast<std::uint8_t>(m.request));
  pack_code(p, m.code);
  pack_text(p, m.message);
}

// ---------------------------------------------------------------- decoding

// Reads the fields of one message array in order. The first mismatch sets `error` and every later
// read returns a default value, so a decoder reads all its fields and checks once at the end.
class FieldReader {
 public:
  // Holds a reference, so the array and the object_handle that owns its memory must outlive the
  // reader.
  explicit FieldReader(const msgpack::object_array& fields) : fields_(fields) {}

  std::size_t size() const { return fields_.size; }
  bool ok() const { return error_ == DecodeError::None; }
  DecodeError error() const { return error_; }
  bool at_end() const { return next_ == fields_.size; }
  // Keeps the first error. Later failures are usually consequences of it and would hide the cause.
  void fail(DecodeError error) {
    if (ok()) error_ = error;
  }

  // Hands out the next element and moves on, or returns null once an error is set. Reading past
  // the end is itself an error: with two elements, the first call returns element 1 and the second
  // sets BadField.
  const msgpack::object* next() {
    if (!ok()) return nullptr;
    if (next_ >= fields_.size) {
      fail(DecodeError::BadField);
      return nullptr;
    }
    return &fields_.ptr[next_++];
  }

  // Reads an integer within inclusive bounds and returns 0 on any failure. msgpack keeps
  // non-negative and negative integers as different types, so both are handled. A float is refused
  // even when its value is whole.
  std::int64_t integer(std::int64_t min, std::int64_t max) {
    const msgpack::object* o = next();
    if (!o) return 0;
    std::int64_t value = 0;
    if (o->type == msgpack::type::POSITIVE_INTEGER) {
      // Checked before the cast, since a value above the signed maximum would turn negative and
      // could then pass the range test below.
      if (o->via.u64 > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
        fail(DecodeError::BadField);
        return 0;
      }
      value = static_cast<std::int64_t>(o->via.u64);
    } else if (o->type == msgpack::type::NEGATIVE_INTEGER) {
      value = o->via.i64;
    } else {
      fail(DecodeError::BadField);
      return 0;
    }
    if (value < min || value > max) {
      fail(DecodeError::BadField);
      return 0;
    }
    return value;
  }

  std::int32_t int32() {
    return static_cast<std::int32_t>(
        integer(std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
  }
  std::uint32_t uint32() {
    return static_cast<std::uint32_t>(integer(0, std::numeric_limits<std::uint32_t>::max()));
  }
  std::uint8_t uint8() { return static_cast<std::uint8_t>(integer(0, 255)); }
  // Any 16-bit value is accepted, so a code without a name in this build still decodes.
  Code code() { return static_cast<Code>(integer(0, std::numeric_limits<std::uint16_t>::max())); }

  bool boolean() {
    const msgpack::object* o = next();
    if (!o) return false;
    if (o->type != msgpack::type::BOOLEAN) {
      fail(DecodeError::BadField);
      return false;
    }
    return o->via.boolean;
  }

  std::string text(std::size_t max_bytes) {
    const msgpack::object* o = next();
    if (!o) return {};
    return text_of(*o, max_bytes);
  }

  // Works on a given element without moving the cursor, so args() can apply the same rules to
  // strings inside a nested array. The length test comes before the UTF-8 scan, which bounds the
  // scan. The result is a copy and stays valid after the unpacked data is freed.
  std::string text_of(const msgpack::object& o, std::size_t max_bytes) {
    if (o.type != msgpack::type::STR) {
      fail(DecodeError::BadField);
      return {};
    }
    if (o.via.str.size > max_bytes) {
      fail(DecodeError::TooLong);
      return {};
    }
    const std::string_view text(o.via.str.ptr, o.via.str.size);
    if (!valid_utf8(text)) {
      fail(DecodeError::BadText);
      return {};
    }
    return std::string(text);
  }

  // msgpack widens both float types into f64, so one read serves both. The range test comes before
  // the cast because converting a double beyond float's range is undefined: 1e39 is refused, as
  // are NaN and infinity.
  float number_of(const msgpack::object& o) {
    if (o.type != msgpack::type::FLOAT32 && o.type != msgpack::type::FLOAT64) {
      fail(DecodeError::BadField);
      return 0;
    }
    const double value = o.via.f64;
    if (!std::isfinite(value) || std::fabs(value) > std::numeric_limits<float>::max()) {
      fail(DecodeError::BadField);
      return 0;
    }
    return static_cast<float>(value);
  }

  // A fixed-size array of finite numbers; integers are taken too, as other encoders write 1.0 as 1.
  template <std::size_t N>
  void floats(float (&out)[N]) {
    const msgpack::object* o = next();
    if (!o) return;
    // The length must match exactly. On this failure out keeps the caller's defaults.
    if (o->type != msgpack::type::ARRAY || o->via.array.size != N) {
      fail(DecodeError::BadField);
      return;
    }
    for (std::size_t i = 0; i < N; ++i) {
      const msgpack::object& c = o->via.array.ptr[i];
      if (c.type == msgpack::type::POSITIVE_INTEGER) {
        // No range check is needed, as the largest 64-bit integer, about 1.8e19, is far below
        // float's maximum of about 3.4e38. Precision beyond 24 bits is lost.
        out[i] = static_cast<float>(c.via.u64);
      } else if (c.type == msgpack::type::NEGATIVE_INTEGER) {
        out[i] = static_cast<float>(c.via.i64);
      } else {
        out[i] = number_of(c);
      }
    }
  }

  Vec3 vec3() {
    float v[3] = {0, 0, 0};
    floats(v);
    return {v[0], v[1], v[2]};
  }

  Quat quat() {
    // The starting value is the identity rotation, so a read that fails before any element is
    // stored still yields a usable default.
    float q[4] = {0, 0, 0, 1};
    floats(q);
    return {q[0], q[1], q[2], q[3]};
  }

  // Returns a pointer into the unpacked data, or null on failure. An empty array is valid and
  // gives a non-null pointer, so callers must not treat null as empty.
  const msgpack::object_array* array(std::size_t max_elements) {
    const msgpack::object* o = next();
    if (!o) return nullptr;
    if (o->type != msgpack::type::ARRAY) {
      fail(DecodeError::BadField);
      return nullptr;
    }
    if (o->via.array.size > max_elements) {
      fail(DecodeError::TooLong);
      return nullptr;
    }
    return &o->via.array;
  }

  // Rebuilds the argument list, taking the variant alternative from the wire type. Integers must
  // fit int32, so 2147483647 passes and 2147483648 is BadField. Booleans, nil and nested arrays
  // are refused by the default case.
  std::vector<RpcArg> args() {
    std::vector<RpcArg> out;
    const msgpack::object_array* list = array(kMaxRpcArgs);
    if (!list) return out;
    out.reserve(list->size);
    // Stops after the first bad element. A float or string that failed has already added a default
    // value by then, but finish discards the whole message once an error is set.
    for (std::size_t i = 0; i < list->size && ok(); ++i) {
      const msgpack::object& o = list->ptr[i];
      switch (o.type) {
        case msgpack::type::POSITIVE_INTEGER:
          if (o.via.u64 > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) {
            fail(DecodeError::BadField);
          } else {
            out.emplace_back(static_cast<std::int32_t>(o.via.u64));
          }
          break;
        case msgpack::type::NEGATIVE_INTEGER:
          if (o.via.i64 < std::numeric_limits<std::int32_t>::min()) {
            fail(DecodeError::BadField);
          } else {
            out.emplace_back(static_cast<std::int32_t>(o.via.i64));
          }
          break;
        case msgpack::type::FLOAT32:
        case msgpack::type::FLOAT64:
          out.emplace_back(number_of(o));
          break;
        case msgpack::type::STR:
          out.emplace_back(text_of(o, kMaxRpcTextArgBytes));
          break;
        default:
          fail(DecodeError::BadField);
      }
    }
    return out;
  }

 private:
  const msgpack::object_array& fields_;
  std::size_t next_ = 1;  // element 0 is the message type
  DecodeError error_ = DecodeError::None;
};

// Upper bound for view ids, which are read as integers from 0 to this value, so a negative id is
// refused.
constexpr std::int64_t kInt32Max = std::numeric_limits<std::int32_t>::max();

// Last step of every reader. Unread elements count as BadField unless allow_extra is set, and any
// error gives nullopt, so a partly filled message never leaves the decoder. The caller takes the
// reason from the reader.
template <class Message, class Variant>
std::optional<Variant> finish(FieldReader& r, Message&& message, bool allow_extra = false) {
  if (r.ok() && !allow_extra && !r.at_end()) r.fail(DecodeError::BadField);
  if (!r.ok()) return std::nullopt;
  return Variant(std::forward<Message>(message));
}

using ClientDecoder = std::optional<ClientMessage> (*)(FieldReader&);
using ServerDecoder = std::optional<ServerMessage> (*)(FieldReader&);

// Extra fields are tolerated only after these three, so a later protocol version must append and
// leave the existing ones in place.
std::optional<ClientMessage> read_hello(FieldReader& r) {
  Hello m;
  m.app_id = r.text(kMaxAppIdBytes);
  m.protocol_version = r.uint32();
  m.nickname = r.text(kMaxNicknameWireBytes);
  // Later protocol versions may add fields; they are ignored so the version check can answer.
  return finish<Hello, ClientMessage>(r, std::move(m), true);
}
std::optional<ClientMessage> read_set_nickname(FieldReader& r) {
  SetNickname m;
  m.nickname = r.text(kMaxNicknameWireBytes);
  return finish<SetNickname, ClientMessage>(r, std::move(m));
}
// Fields are read in the order pack writes them. max_members is checked only for being an int32,
// so its meaning has to be judged by whoever handles the request.
std::optional<ClientMessage> read_create_room(FieldReader& r) {
  CreateRoom m;
  m.name = r.text(kMaxRoomNameBytes);
  m.visible = r.boolean();
  m.max_members = r.int32();
  m.publish_user_ids = r.boolean();
  m.lobby = r.text(kMaxLobbyBytes);
  return finish<CreateRoom, ClientMessage>(r, std::move(m));
}
std::optional<ClientMessage> read_join_room(FieldReader& r) {
  JoinRoom m;
  m.name = r.text(kMaxRoomNameBytes);
  return finish<JoinRoom, ClientMessage>(r, std::move(m));
}
std::optional<ClientMessage> read_leave_room(FieldReader& r) {
  LeaveRoom m;
  m.keep_inactive = r.boolean();
  return finish<LeaveRoom, ClientMessage>(r, std::move(m));
}
std::optional<ClientMessage> read_rpc(FieldReader& r) {
  Rpc m;
  m.view_id = static_cast<std::int32_t>(r.integer(0, kInt32Max));
  m.method = r.text(kMaxMethodNameBytes);
  // Restricted to 0 and 1 before the cast, so no other number can reach the enum.
  m.target = static_cast<RpcTarget>(r.integer(0, 1));
  m.args = r.args();
  // Tested after all reads because a failed read also leaves the name empty, and in that case the
  // earlier error must stand.
  if (r.ok() && m.method.empty()) r.fail(DecodeError::BadField);
  return finish<Rpc, ClientMessage>(r, std::move(m));
}
std::optional<ClientMessage> read_spawn(FieldReader& r) {
  Spawn m;
  m.view_id = static_cast<std::int32_t>(r.integer(0, kInt32Max));
  m.template_name = r.text(kMaxTemplateNameBytes);
  m.position = r.vec3();
  m.rotation = r.quat();
  if (r.ok() && m.template_name.empty()) r.fail(DecodeError::BadField);
  return finish<Spawn, ClientMessage>(r, std::move(m));
}
std::optional<ClientMessage> read_destroy(FieldReader& r) {
  Destroy m;
  m.view_id = static_cast<std::int32_t>(r.integer(0, kInt32Max));
  return finish<Destroy, ClientMessage>(r, std::move(m));
}
std::optional<ClientMessage> read_forget(FieldReader& r) {
  Forget m;
  m.view_id = static_cast<std::int32_t>(r.integer(0, kInt32Max));
  return finish<Forget, ClientMessage>(r, std::move(m));
}
template <class T, class Variant>
std::optional<Variant> read_transform_fields(FieldReader& r) {
  T m;
  m.view_id = static_cast<std::int32_t>(r.integer(0, kInt32Max));
  m.position = r.vec3();
  m.rotation = r.quat();
  // The size decides whether a scale follows. With 4 elements the cursor ends at 4 and the message
  // is complete; with 5 the scale is read; with 6 it is skipped, two elements stay unread and
  // finish reports BadField.
  if (r.size() == 5) m.scale = r.vec3();
  return finish<T, Variant>(r, std::move(m));
}
std::optional<ClientMessage> read_transform(FieldReader& r) {
  return read_transform_fields<Transform, ClientMessage>(r);
}

std::optional<ServerMessage> read_welcome(FieldReader& r) {
  Welcome m;
  m.nickname = r.text(kMaxNicknameWireBytes);
  return finish<Welcome, ServerMessage>(r, std::move(m));
}
// The text limit equals the string limit given to the unpacker in decode, so a longer string is
// already refused there.
template <class T>
std::optional<ServerMessage> read_failure(FieldReader& r) {
  T m;
  m.code = r.code();
  m.message = r.text(kMaxReliableMessageBytes);
  return finish<T, ServerMessage>(r, std::move(m));
}
std::optional<ServerMessage> read_joined_room(FieldReader& r) {
  JoinedRoom m;
  m.room_name = r.text(kMaxRoomNameBytes);
  m.actor = static_cast<std::int32_t>(r.integer(1, kMaxActorNumber));
  m.master_actor = static_cast<std::int32_t>(r.integer(1, kMaxActorNumber));
  m.created = r.boolean();
  // A null list means the error is already recorded, so the loop is skipped and finish reports it.
  // An empty list is accepted.
  if (const msgpack::object_array* list = r.array(kMaxRoomMembers)) {
    for (std::size_t i = 0; i < list->size && r.ok(); ++i) {
      const msgpack::object& entry = list->ptr[i];
      if (entry.type != msgpack::type::ARRAY) {
        r.fail(DecodeError::BadField);
        break;
      }
      FieldReader fields(entry.via.array);
      Member member;
      // FieldReader skips element 0 (a message's type); a member entry has no type, so read it here.
      if (entry.via.array.size != 2) {
        r.fail(DecodeError::BadField);
        break;
      }
      const msgpack::object& actor = entry.via.array.ptr[0];
      // The type is tested first because via is a union and u64 is meaningful only for a
      // non-negative integer.
      if (actor.type != msgpack::type::POSITIVE_INTEGER || actor.via.u64 < 1 ||
          actor.via.u64 > static_cast<std::uint64_t>(kMaxActorNumber)) {
        r.fail(DecodeError::BadField);
        break;
      }
      member.actor = static_cast<std::int32_t>(actor.via.u64);
      member.nickname = fields.text(kMaxNicknameWireBytes);
      // The nested reader records errors on its own, so they must be carried over; otherwise a bad
      // nickname would pass as an empty one.
      if (!fields.ok()) r.fail(fields.error());
      m.members.push_back(std::move(member));
    }
  }
  return finish<JoinedRoom, ServerMessage>(r, std::move(m));
}
std::optional<ServerMessage> read_member_entered(FieldReader& r) {
  MemberEntered m;
  m.actor = static_cast<std::int32_t>(r.integer(1, kMaxActorNumber));
  m.nickname = r.text(kMaxNicknameWireBytes);
  return finish<MemberEntered, ServerMessage>(r, std::move(m));
}
template <class T>
std::optional<ServerMessage> read_actor_event(FieldReader& r) {
  T m;
  m.actor = static_cast<std::int32_t>(r.integer(1, kMaxActorNumber));
  return finish<T, ServerMessage>(r, std::move(m));
}
// The cursor starts at 1, so an array holding only the type is already at its end, and any further
// element is refused.
std::optional<ServerMessage> read_left_room(FieldReader& r) { return finish<LeftRoom, ServerMessage>(r, LeftRoom{}); }
std::optional<ServerMessage> read_rpc_event(FieldReader& r) {
  RpcEvent m;
  m.sender_actor = static_cast<std::int32_t>(r.integer(1, kMaxActorNumber));
  m.view_id = static_cast<std::int32_t>(r.integer(0, kInt32Max));
  m.method = r.text(kMaxMethodNameBytes);
  m.args = r.args();
  return finish<RpcEvent, ServerMessage>(r, std::move(m));
}
std::optional<ServerMessage> read_spawned(FieldReader& r) {
  Spawned m;
  m.owner_actor = static_cast<std::int32_t>(r.integer(1, kMaxActorNumber));
  m.view_id = static_cast<std::int32_t>(r.integer(0, kInt32Max));
  m.template_name = r.text(kMaxTemplateNameBytes);
  m.position = r.vec3();
  m.rotation = r.quat();
  return finish<Spawned, ServerMessage>(r, std::move(m));
}
std::optional<ServerMessage> read_destroyed(FieldReader& r) {
  Destroyed m;
  m.view_id = static_cast<std::int32_t>(r.integer(0, kInt32Max));
  return finish<Destroyed, ServerMessage>(r, std::move(m));
}
std::optional<ServerMessage> read_transform_event(FieldReader& r) {
  return read_transform_fields<TransformEvent, ServerMessage>(r);
}
std::optional<ServerMessage> read_rejected(FieldReader& r) {
  Rejected m;
  // Accepts any byte, so a request type without a name here still decodes.
  m.request = static_cast<MessageType>(r.uint8());
  m.code = r.code();
  m.message = r.text(kMaxReliableMessageBytes);
  return finish<Rejected, ServerMessage>(r, std::move(m));
}

std::optional<ServerMessage> read_redirect(FieldReader& r) {
  Redirect m;
  m.room_name = r.text(kMaxRoomNameBytes);
  m.host = r.text(kMaxHostBytes);
  // Port 0 is refused along with an empty host, since neither gives a client somewhere to connect.
  m.port = static_cast<std::uint16_t>(r.integer(1, 65535));
  if (r.ok() && m.host.empty()) r.fail(DecodeError::BadField);
  return finish<Redirect, ServerMessage>(r, std::move(m));
}

// Decoders by message type; an empty slot is a type this side never receives.
struct ClientTable {
  // One slot for each possible value of a byte, so a type number of at most 255 can index it
  // directly. Slots that are not assigned stay null and mean an unknown type.
  ClientDecoder decoders[256] = {};
  ClientTable() {
    decoders[static_cast<std::uint8_t>(MessageType::Hello)] = read_hello;
    decoders[static_cast<std::uint8_t>(MessageType::SetNickname)] = read_set_nickname;
    decoders[static_cast<std::uint8_t>(MessageType::CreateRoom)] = read_create_room;
    decoders[static_cast<std::uint8_t>(MessageType::JoinRoom)] = read_join_room;
    decoders[static_cast<std::uint8_t>(MessageType::LeaveRoom)] = read_leave_room;
    decoders[static_cast<std::uint8_t>(MessageType::Rpc)] = read_rpc;
    decoders[static_cast<std::uint8_t>(MessageType::Spawn)] = read_spawn;
    decoders[static_cast<std::uint8_t>(MessageType::Destroy)] = read_destroy;
    decoders[static_cast<std::uint8_t>(MessageType::Transform)] = read_transform;
    decoders[static_cast<std::uint8_t>(MessageType::Forget)] = read_forget;
  }
};

struct ServerTable {
  ServerDecoder decoders[256] = {};
  ServerTable() {
    decoders[static_cast<std::uint8_t>(MessageType::Welcome)] = read_welcome;
    decoders[static_cast<std::uint8_t>(MessageType::Refused)] = read_failure<Refused>;
    decoders[static_cast<std::uint8_t>(MessageType::JoinedRoom)] = read_joined_room;
    decoders[static_cast<std::uint8_t>(MessageType::CreateRoomFailed)] = read_failure<CreateRoomFailed>;
    decoders[static_cast<std::uint8_t>(MessageType::JoinRoomFailed)] = read_failure<JoinRoomFailed>;
    decoders[static_cast<std::uint8_t>(MessageType::MemberEntered)] = read_member_entered;
    decoders[static_cast<std::uint8_t>(MessageType::MemberLeft)] = read_actor_event<MemberLeft>;
    decoders[static_cast<std::uint8_t>(MessageType::MasterSwitched)] = read_actor_event<MasterSwitched>;
    decoders[static_cast<std::uint8_t>(MessageType::LeftRoom)] = read_left_room;
    decoders[static_cast<std::uint8_t>(MessageType::RpcEvent)] = read_rpc_event;
    decoders[static_cast<std::uint8_t>(MessageType::Spawned)] = read_spawned;
    decoders[static_cast<std::uint8_t>(MessageType::Destroyed)] = read_destroyed;
    decoders[static_cast<std::uint8_t>(MessageType::TransformEvent)] = read_transform_event;
    decoders[static_cast<std::uint8_t>(MessageType::Rejected)] = read_rejected;
    decoders[static_cast<std::uint8_t>(MessageType::Redirect)] = read_redirect;
  }
};

// Both tables are filled during static initialisation and only read afterwards, so decoding needs
// no lock. Initialisation order across source files is not fixed, so a static object elsewhere
// must not decode in its constructor.
const ClientTable kClientTable;
const ServerTable kServerTable;

// Shared by both directions, which differ only in size limit and table. Checks run from cheap to
// costly: length, structure, type number, then the fields. On success value is set and error stays
// None; otherwise value is empty and error holds the reason.
template <class Variant, class Decoder>
Decoded<Variant> decode(std::span<const std::uint8_t> bytes, std::size_t max_bytes, const Decoder (&decoders)[256]) {
  Decoded<Variant> result;
  if (bytes.empty()) {
    result.error = DecodeError::Empty;
    return result;
  }
  if (bytes.size() > max_bytes) {
    result.error = DecodeError::Oversized;
    return result;
  }
  try {
    // The arguments limit, in order, arrays, maps, strings, binary data, extensions and nesting
    // depth. The zeros refuse any map, binary or extension value with content, as the protocol
    // uses none. Exceeding a limit throws an unpack_error, which the catch below reports as
    // Malformed.
    const msgpack::unpack_limit limit(kMaxArrayElements, 0, kMaxReliableMessageBytes, 0, 0, kMaxMessageDepth);
    std::size_t offset = 0;
    const msgpack::object_handle handle = msgpack::unpack(reinterpret_cast<const char*>(bytes.data()),
                                                          bytes.size(), offset, nullptr, nullptr, limit);
    // offset is the number of bytes the unpacker consumed. A message must fill its packet exactly,
    // so 10 bytes of message in a 12-byte packet is refused.
    if (offset != bytes.size()) {
      result.error = DecodeError::Malformed;
      return result;
    }
    const msgpack::object& root = handle.get();
    // The order matters: the type guards the array access, the size guards element 0, and the
    // bound of 255 keeps the table lookup below in range.
    if (root.type != msgpack::type::ARRAY || root.via.array.size == 0 ||
        root.via.array.ptr[0].type != msgpack::type::POSITIVE_INTEGER || root.via.array.ptr[0].via.u64 > 255) {
      result.error = DecodeError::Malformed;
      return result;
    }
    const Decoder decoder = decoders[root.via.array.ptr[0].via.u64];
    // A null slot covers unassigned numbers as well as types that travel only in the other
    // direction.
    if (!decoder) {
      result.error = DecodeError::UnknownType;
      return result;
    }
    // The reader points into memory owned by handle, so it must not outlive this block. Decoders
    // copy strings and numbers into the message, which lets the result leave it.
    FieldReader reader(root.via.array);
    result.value = decoder(reader);
    // A missing value comes from finish, which returns nullopt only when the reader has an error,
    // so error is never None here.
    if (!result.value) result.error = reader.error();
  } catch (const msgpack::unpack_error&) {
    result.error = DecodeError::Malformed;
  } catch (const msgpack::type_error&) {
    result.error = DecodeError::Malformed;
  } catch (const std::bad_alloc&) {
    // Running out of memory while unpacking is reported like a bad packet, so the caller handles
    // one failed message instead of an exception.
    result.error = DecodeError::Malformed;
  }
  return result;
}

}  // namespace

// There is no default case, so a compiler can warn when a new enumerator lacks a name. A value
// outside the enum falls through to "unknown".
std::string_view decode_error_name(DecodeError error) {
  switch (error) {
    case DecodeError::None: return "none";
    case DecodeError::Empty: return "empty";
    case DecodeError::Oversized: return "oversized";
    case DecodeError::Malformed: return "malformed";
    case DecodeError::UnknownType: return "unknown_type";
    case DecodeError::BadField: return "bad_field";
    case DecodeError::TooLong: return "too_long";
    case DecodeError::BadText: return "bad_text";
  }
  return "unknown";
}

// Appends without clearing, so a caller that reuses a buffer has to empty it first. No size limit
// is applied here; max_message_bytes gives the figure to compare against.
void encode(const ClientMessage& message, std::vector<std::uint8_t>& out) {
  VectorWriter writer{out};
  Packer packer(writer);
  std::visit([&](const auto& m) { pack(packer, m); }, message);
}

void encode(const ServerMessage& message, std::vector<std::uint8_t>& out) {
  VectorWriter writer{out};
  Packer packer(writer);
  std::visit([&](const auto& m) { pack(packer, m); }, message);
}

std::vector<std::uint8_t> encode(const ClientMessage& message) {
  std::vector<std::uint8_t> out;
  encode(message, out);
  return out;
}

std::vector<std::uint8_t> encode(const ServerMessage& message) {
  std::vector<std::uint8_t> out;
  encode(message, out);
  return out;
}

Decoded<ClientMessage> decode_client_message(std::span<const std::uint8_t> bytes) {
  return decode<ClientMessage>(bytes, kMaxReliableMessageBytes, kClientTable.decoders);
}

// Relayed messages have their own limit: an RpcEvent repeats the view, method and arguments of an
// Rpc and adds the sender's actor number, so it can be longer than the request it came from.
Decoded<ServerMessage> decode_server_message(std::span<const std::uint8_t> bytes) {
  return decode<ServerMessage>(bytes, kMaxRelayedMessageBytes, kServerTable.decoders);
}

// Transform is the one client message sent unreliably. Each carries a complete position and
// rotation, so a later one makes up for a lost one, whereas a lost spawn or RPC would not be
// repeated.
Channel channel_of(const ClientMessage& message) {
  return std::holds_alternative<Transform>(message) ? Channel::Unreliable : Channel::Reliable;
}

Channel channel_of(const ServerMessage& message) {
  return std::holds_alternative<TransformEvent>(message) ? Channel::Unreliable : Channel::Reliable;
}

// The reliable figure is the one decode_client_message enforces; decode_server_message uses a
// separate constant.
std::size_t max_message_bytes(Channel channel) {
  return channel == Channel::Unreliable ? kMaxUnreliableMessageBytes : kMaxReliableMessageBytes;
}

}  // namespace qb::relay
