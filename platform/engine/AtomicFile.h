#pragma once
#include <functional>
#include <string>
#include <string_view>

namespace qb::platform {

struct AtomicWrite {
  bool ok = false;      // the new contents are in place
  std::string error;    // why not, when !ok
  std::string warning;  // in place, but the folder entry could not be synced to disk
};

// Replaces `path` with `contents` so that a crash at any moment leaves either the old or the new
// file: write a temporary file in the same folder, fsync and close it, rename it over the target,
// then fsync the folder. Missing folders are created with mode 0700. On failure the old file is
// untouched and the temporary file removed. `stage` (tests) is called at "after-temp-write",
// "before-rename" and "after-rename", where a test may simulate a crash by throwing.
AtomicWrite write_file_atomically(const std::string& path, std::string_view contents,
                                  const std::function<void(std::string_view)>& stage = {});

// Temporary files of `path` left by a write that never reached its rename ("NAME.tmp-XXXXXX").
bool is_atomic_temp_of(const std::string& path, const std::string& candidate_file_name);

}  // namespace qb::platform
