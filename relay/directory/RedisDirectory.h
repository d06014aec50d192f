#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_set>
#include <utility>
#include <vector>

#include "relay/core/RelayCore.h"

struct redisContext;

namespace qb::relay {

struct RedisDirectoryOptions {
  std::string host = "127.0.0.1";  // the Redis server
  std::uint16_t port = 6379;
  std::string self_host;            // how clients reach this relay, stored with each room
  std::uint16_t self_port = 0;
  // Entries live this long unless refreshed (every third of it); a relay that dies takes its rooms'
  // names with it once they expire.
  std::uint32_t ttl_ms = 10000;
  std::string prefix = "quillbox:room:";
  // Each live relay also keeps a key of its own, "<relay_prefix>host:port" holding "pid@machine",
  // so that tools can find every shard of a directory.
  std::string relay_prefix = "quillbox:relay:";
  std::uint32_t timeout_ms = 500;   // connect and command timeout
  // Sent with AUTH on every connection when not empty; never logged.
  std::string password;
};

// The room directory in Redis: one key per room name, holding "host:port" of the relay that has it,
// with a time to live. Claims are atomic (SET NX), so two relays never hold one name. Redis is
// spoken to from a thread of its own; the relay's loop never waits for it. When Redis is lost the
// directory reports itself unavailable, retries twice a second, and on its return registers again
// every room this relay still holds.
class RedisDirectory final : public RoomDirectory {
 public:
  explicit RedisDirectory(RedisDirectoryOptions options);
  ~RedisDirectory() override;
  RedisDirectory(const RedisDirectory&) = delete;
  RedisDirectory& operator=(const RedisDirectory&) = delete;

  // Connects and checks that Redis answers; false with a reason when it does not. Then starts the
  // worker thread.
  bool start(std::string& error);

  void claim(std::uint64_t ticket, const std::string& name) override;
  void lookup(std::uint64_t ticket, const std::string& name) override;
  void release(const std::string& name) override;
  bool available() const override { return available_.load(std::memory_order_relaxed); }
  void poll(std::vector<std::pair<std::uint64_t, DirectoryReply>>& out) override;

  std::string self_value() const;

 private:
  enum class Op : std::uint8_t { Claim, Lookup, Release };
  struct Request {
    Op op;
    std::uint64_t ticket;
    std::string name;
  };

  void run();
  bool connect(std::string& error);
  void disconnect();
  DirectoryReply execute(const Request& request);
  bool refresh();
  void register_self();
  void push_reply(std::uint64_t ticket, DirectoryReply reply);

  RedisDirectoryOptions options_;
  std::string value_;  // "host:port"
  std::string self_entry_;  // "pid@machine"
  redisContext* context_ = nullptr;  // worker thread only (and start)
  std::unordered_set<std::string> held_;  // worker thread only: names registered for this relay
  std::thread thread_;
  std::atomic<bool> available_{false};
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::deque<Request> requests_;
  std::vector<std::pair<std::uint64_t, DirectoryReply>> replies_;
};

// A relay registered in a directory.
struct DirectoryRelay {
  std::string host;
  std::uint16_t port = 0;
  int pid = 0;          // its process id
  std::string machine;  // the host name of the machine it runs on
};

// The relays registered in the directory at `host`:`port`, sorted by address; false with a reason
// when Redis cannot be asked.
bool list_directory_relays(const std::string& host, std::uint16_t port, std::vector<DirectoryRelay>& out,
                           std::string& error, const std::string& password = "",
                           const std::string& relay_prefix = "quillbox:relay:");

// The directory's password: the first line of `file` when one is named, else the environment
// variable kDirectoryPasswordVariable, else none. False with a reason (never the password) when
// the file cannot be read or is empty.
inline constexpr const char* kDirectoryPasswordVariable = "QUILLBOX_DIRECTORY_PASSWORD";
bool read_directory_password(const std::string& file, std::string& password, std::string& error);

// "HOST:PORT" into its parts; false when malformed.
bool split_host_port(const std::string& text, std::string& host, std::uint16_t& port);

}  // namespace qb::relay
