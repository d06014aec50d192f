/*
 * Replaces a file so that a reader of the path finds either the old contents or the complete new
 * ones. The bytes go to a temp file beside the target, which is synced, closed and then renamed
 * over it. That order matters: renaming before the sync could leave a partial file after a crash.
 * A failure up to the rename removes any temp file and returns an error, while a failed folder
 * sync afterwards is only a warning, since the new contents are already in place.
 */
#include "platform/engine/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "platform/engine/UniqueFd.h"

namespace qb::platform {

namespace fs = std::filesystem;

namespace {

std::string errno_text(int err) { return std::error_code(err, std::generic_category()).message(); }

bool write_all(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // A write may take fewer bytes than asked: if 4 of 10 are accepted, the loop goes on with the
    // remaining 6.
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// mkdir -p, giving every folder it creates mode 0700.
bool make_dirs(const fs::path& dir, std::string& error) {
  fs::path partial;
  for (const fs::path& part : dir) {
    partial /= part;
    if (part.empty() || part == partial.root_path()) continue;
    if (::mkdir(partial.c_str(), 0700) == 0) continue;
    const int err = errno;
    struct stat st {};
    if (err == EEXIST && ::stat(partial.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) continue;
    error = "cannot create folder '" + partial.string() + "': " +
            (err == EEXIST ? std::string("a file is in the way") : errno_text(err));
    return false;
  }
  return true;
}

constexpr std::string_view kTempSuffix = ".tmp-";

}  // namespace

AtomicWrite write_file_atomically(const std::string& path, std::string_view contents,
                                  const std::function<void(std::string_view)>& stage) {
  AtomicWrite out;
  const fs::path target(path);
  fs::path dir = target.parent_path();
  if (dir.empty()) dir = ".";
  if (!make_dirs(dir, out.error)) return out;

  // mkstemp fills in the X's in place, so temp_name then holds the real name. Staying in the
  // target's folder matters because rename cannot cross file systems.
  std::string temp_name = path + std::string(kTempSuffix) + "XXXXXX";
  UniqueFd fd(::mkstemp(temp_name.data()));
  if (!fd.valid()) {
    out.error = "cannot create a temp file: " + errno_text(errno);
    return out;
  }
  const auto fail = [&](const char* what) {
    // Saved first, because closing and unlinking can overwrite errno.
    const int err = errno;
    fd.reset();
    ::unlink(temp_name.c_str());
    out.error = std::string(what) + ": " + errno_text(err);
    return out;
  };
  const auto at = [&](std::string_view s) {
    if (stage) stage(s);
  };

  if (!write_all(fd.get(), contents)) return fail("write failed");
  at("after-temp-write");
  if (::fsync(fd.get()) != 0) return fail("fsync failed");
  if (!fd.close_checked()) return fail("close failed");
  at("before-rename");
  if (::rename(temp_name.c_str(), target.c_str()) != 0) return fail("rename failed");
  at("after-rename");
  out.ok = true;

  // The rename is only durable once the folder entry is on disk.
  UniqueFd dir_fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dir_fd.valid() || ::fsync(dir_fd.get()) != 0) {
    out.warning = "could not sync its folder: " + errno_text(errno);
  }
  return out;
}

bool is_atomic_temp_of(const std::string& path, const std::string& candidate_file_name) {
  // For "/d/save.json" the prefix is "save.json.tmp-", and it must stand at the very start of the
  // candidate.
  const std::string prefix = fs::path(path).filename().string() + std::string(kTempSuffix);
  return candidate_file_name.rfind(prefix, 0) == 0;
}

}  // namespace qb::platform
