#pragma once
#include <string>
#include <string_view>

namespace qb::platform {

// Replaces `path` with `contents` so that a crash at any moment leaves either the old or the new
// file: write a temporary file in the same folder, flush and fsync it, rename it over the target,
// then fsync the folder. Creates missing parent folders (mode 0700). False on any failure, in which
// case the old file is untouched.
bool write_file_atomically(const std::string& path, std::string_view contents);

}  // namespace qb::platform
