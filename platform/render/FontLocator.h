#pragma once

#include <string>

namespace qb::platform {

// Paths of the two TrueType faces the text renderer uses.
struct FontFiles {
  std::string regular;
  std::string bold;
};

// Finds installed fonts through fontconfig.
class FontLocator {
 public:
  // DejaVu Sans regular and bold. False with an error naming the Debian package to install
  // when either face is missing (fontconfig would otherwise silently substitute another family).
  static bool find_default(FontFiles& out, std::string& error);
  // Regular and bold of `family`; the error names the Debian `package` that provides it.
  static bool find_faces(const std::string& family, const std::string& package, FontFiles& out,
                         std::string& error);
  // The file of `family` in the given weight; empty with `error` set when not installed.
  static std::string find(const std::string& family, bool bold, std::string& error);
};

}  // namespace qb::platform
