/*
 * Asks fontconfig for the closest match to a family and weight, then checks the answer before
 * returning its file path, because fontconfig offers a substitute when the wanted font is absent.
 * Each public lookup loads its own configuration, searches it and destroys it on return, so no
 * state is kept between calls. The default lookup goes through the general two-face one, which
 * adds an install hint to the reason reported by the search.
 */
#include "platform/render/FontLocator.h"

#include <fontconfig/fontconfig.h>

#include <filesystem>
#include <memory>

namespace qb::platform {
namespace {

// Lets unique_ptr release fontconfig objects through their own destroy functions, so the early
// returns below leak nothing.
struct ConfigDeleter {
  void operator()(FcConfig* c) const { FcConfigDestroy(c); }
};
struct PatternDeleter {
  void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};

constexpr const char* kDefaultFamily = "DejaVu Sans";
constexpr const char* kDefaultPackage = "fonts-dejavu-core";

using ConfigPtr = std::unique_ptr<FcConfig, ConfigDeleter>;

// A private configuration: no process-wide fontconfig state is created or changed.
ConfigPtr load_config(std::string& error) {
  // The caller owns the returned configuration; a null result becomes the error text, and callers
  // test the pointer before searching.
  ConfigPtr config(FcInitLoadConfigAndFonts());
  if (!config) {
    error = "fontconfig could not load its configuration";
  }
  return config;
}

std::string find_in(FcConfig* config, const std::string& family, bool bold, std::string& error) {
  // Used in messages alone: "DejaVu Sans Bold" for bold, plain "DejaVu Sans" for regular. The
  // match itself takes family and weight separately.
  const std::string face = family + (bold ? " Bold" : "");
  std::unique_ptr<FcPattern, PatternDeleter> pattern(FcPatternCreate());
  FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddInteger(pattern.get(), FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern.get(), FC_SLANT, FC_SLANT_ROMAN);
  // FcFontMatch expects both substitutions to have run first: this one applies the configuration's
  // rules, the next fills in the properties still unset.
  FcConfigSubstitute(config, pattern.get(), FcMatchPattern);
  FcDefaultSubstitute(pattern.get());
  FcResult result = FcResultNoMatch;
  std::unique_ptr<FcPattern, PatternDeleter> match(FcFontMatch(config, pattern.get(), &result));

  // These pointers refer to memory owned by `match`, so they must not be used after it is
  // destroyed; the file path is copied into a std::string below.
  FcChar8* matched_family = nullptr;
  FcChar8* file = nullptr;
  int weight = 0;
  int slant = FC_SLANT_ROMAN;
  const bool found = match && result == FcResultMatch &&
                     FcPatternGetString(match.get(), FC_FAMILY, 0, &matched_family) == FcResultMatch &&
                     FcPatternGetString(match.get(), FC_FILE, 0, &file) == FcResultMatch &&
                     FcPatternGetInteger(match.get(), FC_WEIGHT, 0, &weight) == FcResultMatch;
  if (found) {
    // Slant is optional: if the match does not carry it, the variable keeps its roman default and
    // the face is accepted.
    FcPatternGetInteger(match.get(), FC_SLANT, 0, &slant);
  }
  // Rejects substitutes. The comparison is exact and case-sensitive against the first family name
  // listed, so callers must spell the family as the font does. Regular takes weights below
  // demibold, so a medium face passes; bold needs at least bold, so a demibold face fails both
  // ways.
  const bool right_face = found && family == reinterpret_cast<const char*>(matched_family) &&
                          (bold ? weight >= FC_WEIGHT_BOLD : weight < FC_WEIGHT_DEMIBOLD) &&
                          slant == FC_SLANT_ROMAN;
  if (!right_face) {
    error = "font '" + face + "' is not installed";
    return {};
  }
  std::string path = reinterpret_cast<const char*>(file);
  std::error_code ec;
  // The error_code overload reports a failed file check as false instead of throwing, so it ends
  // in the same error as a missing file.
  if (!std::filesystem::is_regular_file(path, ec)) {
    error = "font '" + face + "' is listed by fontconfig at '" + path + "' but the file is missing";
    return {};
  }
  return path;
}

}  // namespace

std::string FontLocator::find(const std::string& family, bool bold, std::string& error) {
  ConfigPtr config = load_config(error);
  return config ? find_in(config.get(), family, bold, error) : std::string();
}

bool FontLocator::find_default(FontFiles& out, std::string& error) {
  return find_faces(kDefaultFamily, kDefaultPackage, out, error);
}

bool FontLocator::find_faces(const std::string& family, const std::string& package, FontFiles& out,
                             std::string& error) {
  // Collects the reason locally, so the caller's `error` is left untouched on success.
  std::string why;
  out = {};
  if (ConfigPtr config = load_config(why)) {
    // One configuration serves both searches. Bold is tried after regular succeeds, so `why`
    // describes the first face that failed.
    out.regular = find_in(config.get(), family, false, why);
    if (!out.regular.empty()) {
      out.bold = find_in(config.get(), family, true, why);
    }
  }
  // Reached with empty paths when the configuration failed to load too. If bold alone is missing,
  // `out.regular` stays filled although the result is false.
  if (out.regular.empty() || out.bold.empty()) {
    error = why + "; install the Debian package " + package + " (apt-get install " + package + ")";
    return false;
  }
  return true;
}

}  // namespace qb::platform
