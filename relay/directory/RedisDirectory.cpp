/*
 * Keeps a shared table in Redis that maps room names to the HOST:PORT of the relay holding them,
 * and lists the relays that are running. Callers queue claims, lookups and releases and collect
 * the answers later through poll, while one worker thread does the talking, so a slow Redis
 * doesn't hold them up. The queues and the stop flag are guarded by the mutex. The connection and
 * the set of held names belong to the worker: start() uses the connection before the thread
 * exists, and the destructor after joining it. Entries carry a time to live and the worker renews
 * them, so those of a dead relay vanish by themselves.
 */
#include "relay/directory/RedisDirectory.h"

#include <hiredis/hiredis.h>
#include <spdlog/spdlog.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <tuple>

namespace qb::relay {

namespace {

// Registers the name unless another relay holds it. An entry that already names this relay is
// stale (this relay restarted at the same address within the time to live) and is taken over.
constexpr const char* kClaimScript =
    "if redis.call('SET', KEYS[1], ARGV[1], 'NX', 'PX', ARGV[2]) then return 1 end "
    "if redis.call('GET', KEYS[1]) == ARGV[1] then redis.call('PEXPIRE', KEYS[1], ARGV[2]) return 1 end "
    "return 0";
// Deletes the entry only while it still names this relay.
constexpr const char* kReleaseScript =
    "if redis.call('GET', KEYS[1]) == ARGV[1] then return redis.call('DEL', KEYS[1]) end return 0";
// Extends this relay's entries, registers again those that expired or were lost with Redis, and
// counts those another relay took meanwhile (left alone).
constexpr const char* kRefreshScript =
    "local lost = 0 "
    "for _, key in ipairs(KEYS) do "
    "  local v = redis.call('GET', key) "
    "  if v == ARGV[1] then redis.call('PEXPIRE', key, ARGV[2]) "
    "  elseif not v then redis.call('SET', key, ARGV[1], 'PX', ARGV[2]) "
    "  else lost = lost + 1 end "
    "end return lost";

// Upper bound on the names in one refresh script. Redis serves nobody else while a script runs, so
// 600 rooms go as 256, 256 and 88.
constexpr std::size_t kRefreshBatch = 256;

// Replies come from hiredis and have to be released with freeReplyObject. Wrapping them in a
// unique_ptr covers the early returns as well.
struct ReplyDeleter {
  void operator()(redisReply* reply) const {
    if (reply) freeReplyObject(reply);
  }
};
using Reply = std::unique_ptr<redisReply, ReplyDeleter>;

// Splits into whole seconds and the rest in microseconds: 1500 ms becomes 1 s and 500000 us.
timeval to_timeval(std::uint32_t ms) {
  timeval t{};
  t.tv_sec = static_cast<decltype(t.tv_sec)>(ms / 1000);
  t.tv_usec = static_cast<decltype(t.tv_usec)>((ms % 1000) * 1000);
  return t;
}

// AUTH when there is a password; false with Redis's reason (which never repeats the password).
bool authenticate(redisContext* context, const std::string& password, std::string& error) {
  if (password.empty()) return true;
  // %b takes a pointer and a length, so spaces or zero bytes in the password don't split or cut
  // the command.
  Reply reply(static_cast<redisReply*>(redisCommand(context, "AUTH %b", password.data(), password.size())));
  if (reply && reply->type != REDIS_REPLY_ERROR) return true;
  // An error reply carries Redis's own reason. A null reply means the connection failed, and the
  // reason is then in the context.
  error = reply ? "authentication refused (" + std::string(reply->str, reply->len) + ")" : context->errstr;
  return false;
}

}  // namespace

// Without a file the password comes from the environment, and an unset variable means no password,
// which is not an error. With a file, the first line has to provide one.
bool read_directory_password(const std::string& file, std::string& password, std::string& error) {
  password.clear();
  if (file.empty()) {
    if (const char* value = std::getenv(kDirectoryPasswordVariable)) password = value;
    return true;
  }
  std::ifstream in(file);
  // An empty file fails here too, as getline finds nothing to read.
  if (!in || !std::getline(in, password)) {
    error = "cannot read the directory password from " + file;
    return false;
  }
  // A file with Windows line ends would otherwise leave a carriage return at the end of the
  // password.
  if (!password.empty() && password.back() == '\r') password.pop_back();
  // A file was named, so a blank password is reported instead of going on without authentication.
  if (password.empty()) {
    error = "the directory password file " + file + " starts with an empty line";
    return false;
  }
  return true;
}

// Uses a connection of its own with one-second timeouts, apart from any RedisDirectory. On failure
// out is left as it was, because it is cleared after the scan has succeeded.
bool list_directory_relays(const std::string& host, std::uint16_t port, std::vector<DirectoryRelay>& out,
                           std::string& error, const std::string& password, const std::string& relay_prefix) {
  redisContext* context = redisConnectWithTimeout(host.c_str(), port, to_timeval(1000));
  if (!context || context->err) {
    error = "room directory at " + host + ":" + std::to_string(port) + " unreachable: " +
            (context ? context->errstr : "out of memory");
    // hiredis may return a context that just carries the error. It has to be freed as well.
    if (context) redisFree(context);
    return false;
  }
  redisSetTimeout(context, to_timeval(1000));
  if (!authenticate(context, password, error)) {
    error = "room directory at " + host + ":" + std::to_string(port) + ": " + error;
    redisFree(context);
    return false;
  }
  const std::string pattern = relay_prefix + "*";
  std::string cursor = "0";
  std::vector<std::string> keys;
  // SCAN returns one page and a cursor to continue from, and the cursor "0" marks the end. A page
  // may be empty in the middle of a scan, so the number of keys says nothing about being done.
  do {
    Reply reply(static_cast<redisReply*>(redisCommand(context, "SCAN %s MATCH %b COUNT 1000", cursor.c_str(),
                                                      pattern.data(), pattern.size())));
    if (!reply || reply->type != REDIS_REPLY_ARRAY || reply->elements != 2) {
      error = "room directory: SCAN failed";
      redisFree(context);
      return false;
    }
    cursor.assign(reply->element[0]->str, reply->element[0]->len);
    for (std::size_t i = 0; i < reply->element[1]->elements; ++i) {
      keys.emplace_back(reply->element[1]->element[i]->str, reply->element[1]->element[i]->len);
    }
  } while (cursor != "0");
  out.clear();
  for (const std::string& key : keys) {
    DirectoryRelay relay;
    // What follows the prefix must be HOST:PORT. Other keys that match are skipped.
    if (!split_host_port(key.substr(relay_prefix.size()), relay.host, relay.port)) continue;
    Reply value(static_cast<redisReply*>(redisCommand(context, "GET %b", key.data(), key.size())));
    // An entry can expire between the SCAN and this GET. The relay is still listed then, without
    // its process id and machine.
    if (value && value->type == REDIS_REPLY_STRING) {
      const std::string text(value->str, value->len);
      // A value such as "4242@alpha" gives pid 4242 and machine alpha. Without an '@' the whole
      // text is tried as the pid.
      const auto at = text.find('@');
      try {
        relay.pid = std::stoi(text.substr(0, at));
      } catch (const std::exception&) {
        // stoi throws when the text doesn't start with a number or the number is too large.
        relay.pid = 0;
      }
      if (at != std::string::npos) relay.machine = text.substr(at + 1);
    }
    out.push_back(std::move(relay));
  }
  redisFree(context);
  // SCAN gives no useful order, so sorting by host and then port keeps the list steady from call
  // to call.
  std::sort(out.begin(), out.end(), [](const DirectoryRelay& a, const DirectoryRelay& b) {
    return std::tie(a.host, a.port) < std::tie(b.host, b.port);
  });
  return true;
}

// Splits at the last colon, so a host with colons of its own works: "[::1]:7000" gives "[::1]" and
// 7000. An empty host, an empty port and port 0 are refused. Both outputs are written on success
// alone.
bool split_host_port(const std::string& text, std::string& host, std::uint16_t& port) {
  const auto colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 >= text.size()) return false;
  unsigned long value = 0;
  for (std::size_t i = colon + 1; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    value = value * 10 + static_cast<unsigned long>(text[i] - '0');
    // Checked after each digit, so a long row of digits is refused before the value can overflow.
    // "70000" fails at its fifth digit.
    if (value > 65535) return false;
  }
  if (value == 0) return false;
  host = text.substr(0, colon);
  port = static_cast<std::uint16_t>(value);
  return true;
}

// value_ is the address this relay writes as the owner of its rooms, and also the end of the key
// of its own relay entry.
RedisDirectory::RedisDirectory(RedisDirectoryOptions options)
    : options_(std::move(options)), value_(options_.self_host + ":" + std::to_string(options_.self_port)) {
  char machine[256] = {};
  // The last byte is held back and stays zero, as gethostname need not terminate a name it had to
  // cut.
  gethostname(machine, sizeof machine - 1);
  // Same pid@machine form that list_directory_relays takes apart.
  self_entry_ = std::to_string(getpid()) + "@" + machine;
}

RedisDirectory::~RedisDirectory() {
  {
    std::lock_guard lock(mutex_);
    // Set under the lock so that the worker can't check it, miss the change and then go to sleep.
    stopping_ = true;
  }
  wake_.notify_all();
  // The worker must be finished before the connection is touched below. The thread is not joinable
  // if start() failed or was not called.
  if (thread_.joinable()) thread_.join();
  if (context_) {
    // Takes this relay off the list right away instead of leaving it there until its entry
    // expires.
    const std::string key = options_.relay_prefix + value_;
    Reply(static_cast<redisReply*>(redisCommand(context_, "DEL %b", key.data(), key.size())));
  }
  disconnect();
}

// Overwrites without asking, since the key contains this relay's own address. The outcome is
// ignored here; refresh() notices a lost connection through the command it sends next.
void RedisDirectory::register_self() {
  if (!context_) return;
  const std::string key = options_.relay_prefix + value_;
  const std::string ttl = std::to_string(options_.ttl_ms);
  Reply(static_cast<redisReply*>(redisCommand(context_, "SET %b %b PX %b", key.data(), key.size(),
                                              self_entry_.data(), self_entry_.size(), ttl.data(), ttl.size())));
}

std::string RedisDirectory::self_value() const { return value_; }

// Replaces any earlier connection. It is kept just if connecting, authenticating and a PING all
// succeed; otherwise context_ is null again and error holds the reason.
bool RedisDirectory::connect(std::string& error) {
  disconnect();
  const timeval timeout = to_timeval(options_.timeout_ms);
  context_ = redisConnectWithTimeout(options_.host.c_str(), options_.port, timeout);
  if (!context_ || context_->err) {
    error = context_ ? context_->errstr : "out of memory";
    disconnect();
    return false;
  }
  // The timeout given above covers connecting. This one covers the commands, so a silent Redis
  // can't hold the worker for good.
  redisSetTimeout(context_, timeout);
  if (!authenticate(context_, options_.password, error)) {
    disconnect();
    return false;
  }
  // A server can accept the connection and still refuse commands, for instance when it wants a
  // password and none is configured. The PING brings that out here.
  Reply pong(static_cast<redisReply*>(redisCommand(context_, "PING")));
  if (!pong || pong->type == REDIS_REPLY_ERROR) {
    error = pong ? std::string(pong->str, pong->len) : std::string(context_->errstr);
    disconnect();
    return false;
  }
  return true;
}

void RedisDirectory::disconnect() {
  if (context_) redisFree(context_);
  // A null context_ is how the other methods recognise that there is no connection, and it makes a
  // second call harmless.
  context_ = nullptr;
}

// Connects on the caller's thread so that a wrong address or password is reported at startup. No
// thread exists after a failure. The thread is started last, because from then on the connection
// is the worker's.
bool RedisDirectory::start(std::string& error) {
  if (!connect(error)) {
    error = "room directory at " + options_.host + ":" + std::to_string(options_.port) + " unreachable: " + error;
    return false;
  }
  available_ = true;
  register_self();
  thread_ = std::thread([this] { run(); });
  return true;
}

// Returns at once. The ticket comes back with the answer from poll(), which is how the caller
// matches the two.
void RedisDirectory::claim(std::uint64_t ticket, const std::string& name) {
  {
    std::lock_guard lock(mutex_);
    requests_.push_back({Op::Claim, ticket, name});
  }
  // Notified after the lock is gone, so the worker doesn't wake up just to wait for the mutex.
  wake_.notify_one();
}

void RedisDirectory::lookup(std::uint64_t ticket, const std::string& name) {
  {
    std::lock_guard lock(mutex_);
    requests_.push_back({Op::Lookup, ticket, name});
  }
  wake_.notify_one();
}

// Ticket 0 is a placeholder, as the worker queues no answer for a release.
void RedisDirectory::release(const std::string& name) {
  {
    std::lock_guard lock(mutex_);
    requests_.push_back({Op::Release, 0, name});
  }
  wake_.notify_one();
}

// Appends to out without clearing it, and hands over each answer once.
void RedisDirectory::poll(std::vector<std::pair<std::uint64_t, DirectoryReply>>& out) {
  std::lock_guard lock(mutex_);
  if (replies_.empty()) return;
  for (auto& reply : replies_) out.push_back(std::move(reply));
  replies_.clear();
}

void RedisDirectory::push_reply(std::uint64_t ticket, DirectoryReply reply) {
  std::lock_guard lock(mutex_);
  replies_.emplace_back(ticket, std::move(reply));
}

// Runs on the worker and needs a connection. The default reply stands for an unavailable directory
// and is returned unless Redis gave a usable answer. A lost connection shows afterwards as a null
// context_, which run() checks.
DirectoryReply RedisDirectory::execute(const Request& request) {
  DirectoryReply out;
  const std::string key = options_.prefix + request.name;
  const std::string ttl = std::to_string(options_.ttl_ms);
  Reply reply;
  switch (request.op) {
    case Op::Claim:
      reply.reset(static_cast<redisReply*>(redisCommand(context_, "EVAL %s 1 %b %b %b", kClaimScript, key.data(),
                                                        key.size(), value_.data(), value_.size(), ttl.data(),
                                                        ttl.size())));
      if (reply && reply->type == REDIS_REPLY_INTEGER) {
        // The script returns 1 when the name is now this relay's and 0 when another relay holds
        // it. Names won go into held_, which is what refresh() keeps alive.
        out.kind = reply->integer == 1 ? DirectoryReply::Kind::Claimed : DirectoryReply::Kind::Taken;
        if (reply->integer == 1) held_.insert(request.name);
      }
      break;
    case Op::Lookup:
      reply.reset(static_cast<redisReply*>(redisCommand(context_, "GET %b", key.data(), key.size())));
      if (reply && reply->type == REDIS_REPLY_NIL) {
        out.kind = DirectoryReply::Kind::Missing;
      } else if (reply && reply->type == REDIS_REPLY_STRING) {
        // Entries are written by relays only, but a damaged one must not become a redirect to
        // anywhere: it reads as missing.
        if (split_host_port(std::string(reply->str, reply->len), out.host, out.port)) {
          out.kind = DirectoryReply::Kind::Found;
        } else {
          spdlog::warn("room directory: entry of '{}' is not HOST:PORT; ignored", request.name);
          out.kind = DirectoryReply::Kind::Missing;
        }
      }
      break;
    case Op::Release:
      // Dropped before Redis is asked. If the command fails, later refreshes don't register the
      // room again and its entry runs out.
      held_.erase(request.name);
      reply.reset(static_cast<redisReply*>(redisCommand(context_, "EVAL %s 1 %b %b", kReleaseScript, key.data(),
                                                        key.size(), value_.data(), value_.size())));
      if (reply && reply->type == REDIS_REPLY_INTEGER) out.kind = DirectoryReply::Kind::Missing;
      break;
  }
  // After a missing reply or a context error hiredis can't use the connection any more, so it is
  // closed. The log line has to come first, as it reads the error text from the context.
  if (!reply || context_->err) {
    spdlog::warn("room directory lost: {}", context_->errstr[0] ? context_->errstr : "no answer");
    available_ = false;
    disconnect();
    out = {};
  } else if (reply->type == REDIS_REPLY_ERROR) {
    // An error reply leaves the connection usable, so just this request is given up.
    spdlog::warn("room directory: {}", std::string(reply->str, reply->len));
    out = {};
  }
  return out;
}

// Renews the relay's own entry and the names it holds. Needs a connection, and returns false after
// closing it when Redis turns out to be gone.
bool RedisDirectory::refresh() {
  register_self();
  if (held_.empty()) {
    // Nothing to extend; still find out whether Redis is there, so that available() is true.
    Reply pong(static_cast<redisReply*>(redisCommand(context_, "PING")));
    if (!pong || context_->err) {
      spdlog::warn("room directory lost: {}", context_->errstr[0] ? context_->errstr : "no answer");
      available_ = false;
      disconnect();
      return false;
    }
    return true;
  }
  std::vector<std::string> keys;
  keys.reserve(held_.size());
  for (const std::string& name : held_) keys.push_back(options_.prefix + name);
  const std::string ttl = std::to_string(options_.ttl_ms);
  long long lost = 0;
  for (std::size_t first = 0; first < keys.size(); first += kRefreshBatch) {
    // The last batch may be smaller: with 600 names and first at 512 it is 88.
    const std::size_t count = std::min(kRefreshBatch, keys.size() - first);
    std::vector<const char*> argv;
    std::vector<std::size_t> lengths;
    const std::string count_text = std::to_string(count);
    // Stores pointers, not copies. The strings passed in must live until the command has been
    // sent, which is why the literals below are first put into named variables.
    const auto add = [&](const std::string& s) {
      argv.push_back(s.data());
      lengths.push_back(s.size());
    };
    const std::string eval = "EVAL";
    const std::string script = kRefreshScript;
    add(eval);
    add(script);
    add(count_text);
    // The arguments follow EVAL's order: script, number of keys, the keys, then the owner value
    // and the time to live, which the script reads as ARGV[1] and ARGV[2].
    for (std::size_t i = first; i < first + count; ++i) add(keys[i]);
    add(value_);
    add(ttl);
    Reply reply(static_cast<redisReply*>(
        redisCommandArgv(context_, static_cast<int>(argv.size()), argv.data(), lengths.data())));
    if (!reply || context_->err) {
      spdlog::warn("room directory lost while refreshing: {}", context_->errstr[0] ? context_->errstr : "no answer");
      available_ = false;
      disconnect();
      return false;
    }
    if (reply->type == REDIS_REPLY_INTEGER) lost += reply->integer;
  }
  if (lost > 0) spdlog::warn("room directory: {} of this relay's rooms are now registered by another relay", lost);
  return true;
}

// Body of the worker. It sleeps until there is a request or a deadline, takes the whole queue, and
// talks to Redis with the mutex released. The lock is held again whenever the loop condition or
// the wait reads shared state.
void RedisDirectory::run() {
  using Clock = std::chrono::steady_clock;
  // A third of the time to live leaves room for a late refresh before entries expire: 30000 ms
  // gives one every 10 s. The floor of 50 ms keeps a tiny setting from turning into a busy loop.
  const auto refresh_every = std::chrono::milliseconds(std::max<std::uint32_t>(options_.ttl_ms / 3, 50));
  auto next_refresh = Clock::now() + refresh_every;
  auto next_retry = Clock::now();
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    // With a connection the next deadline is the refresh. Without one it is the earlier of refresh
    // and retry.
    wake_.wait_until(lock, std::min(next_refresh, available_ ? next_refresh : next_retry),
                     [&] { return stopping_ || !requests_.empty(); });
    if (stopping_) break;
    std::deque<Request> batch;
    // Swapping empties the queue in one step and keeps the order of requests, so a claim followed
    // by a release of the same name runs that way round.
    batch.swap(requests_);
    // Redis may take up to its timeout to answer, and callers of claim(), lookup() and poll() must
    // not wait for that.
    lock.unlock();

    if (!context_ && Clock::now() >= next_retry) {
      std::string error;
      if (connect(error)) {
        spdlog::info("room directory back: registering this relay's {} rooms again", held_.size());
        available_ = true;
        // Redis may have come back empty, so the held names are written again before the waiting
        // requests run.
        refresh();
        next_refresh = Clock::now() + refresh_every;
      } else {
        next_retry = Clock::now() + std::chrono::milliseconds(500);
      }
    }
    for (const Request& request : batch) {
      if (!context_) {
        // Keep track of what this relay holds, so that the return of Redis restores it.
        if (request.op == Op::Release) held_.erase(request.name);
        // Without a connection the request is answered at once with the default reply, so that its
        // caller isn't left waiting.
        if (request.op != Op::Release) push_reply(request.ticket, {});
        continue;
      }
      DirectoryReply reply = execute(request);
      if (!context_) {
        // The connection broke (Redis restarted, say): one fresh connection and one more try
        // before the request is answered as unavailable.
        std::string error;
        if (connect(error)) {
          available_ = true;
          spdlog::info("room directory back: registering this relay's {} rooms again", held_.size());
          refresh();
          // The refresh can lose the new connection again. Then the first, unavailable reply
          // stands.
          if (context_) reply = execute(request);
        }
        // If the second try failed as well, the rest of the batch finds no connection and is
        // answered at once, instead of each request waiting for its own timeout.
        next_retry = Clock::now() + std::chrono::milliseconds(500);
      }
      if (request.op != Op::Release) push_reply(request.ticket, std::move(reply));
    }
    // Checked after requests too, since steady traffic wakes the loop early and would otherwise
    // put the renewal off until entries expired.
    if (context_ && Clock::now() >= next_refresh) {
      refresh();
      next_refresh = Clock::now() + refresh_every;
    }
    // A retry time in the past would make the wait return immediately and the loop spin while
    // Redis is away.
    if (!context_ && next_retry < Clock::now()) next_retry = Clock::now() + std::chrono::milliseconds(500);
    lock.lock();
  }
}

}  // namespace qb::relay
