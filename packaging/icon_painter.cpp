// Paints the app's icon with the app's own painter and palette: the hub's bold title letter in the
// accent colour on a card of the hub's surface colour, with the two players' colours beneath.
//   quillbox-icon-painter OUT_DIR SIZE...   writes OUT_DIR/SIZExSIZE/quillbox.png for each size
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/render/ColorBytes.h"
#include "platform/render/Painter2D.h"
#include "platform/render/RenderContext.h"
#include "platform/render/TextRenderer.h"
#include "platform/ui/Theme.h"

namespace {

using namespace qb::platform;

constexpr int kMaster = 512;  // drawn once at this size, then scaled down

RgbaImage paint_master(RenderContext& context) {
  context.begin_frame(Rgba8::transparent());
  Painter2D& p = context.painter();
  const float s = static_cast<float>(kMaster);
  const Rect card{s * 0.04f, s * 0.04f, s * 0.92f, s * 0.92f};
  const float radius = s * 0.2f;
  p.fill_rounded_shadow({card.x, card.y + s * 0.015f, card.w, card.h}, radius, s * 0.03f,
                        to_rgba8(Theme::shadow));
  p.fill_rounded_rect(card, radius, to_rgba8(Theme::surface));
  p.stroke_rounded_rect(card, radius, s * 0.02f, to_rgba8(Theme::outline));
  TextDrawStyle letter;
  letter.size = static_cast<int>(s * 0.56f);
  letter.weight = FontWeight::Bold;
  letter.color = to_rgba8(Theme::accent);
  letter.wrap = false;
  context.text().draw("Q", {card.x, card.y - s * 0.09f, card.w, card.h}, letter);
  p.fill_circle({s * 0.4f, s * 0.81f}, s * 0.06f, to_rgba8(Theme::player_one));
  p.fill_circle({s * 0.6f, s * 0.81f}, s * 0.06f, to_rgba8(Theme::player_two));
  RgbaImage canvas = context.read_pixels();
  context.end_frame();

  RgbaImage icon(kMaster, kMaster);
  for (int y = 0; y < kMaster; ++y) {
    for (int x = 0; x < kMaster; ++x) icon.set(x, y, canvas.at(x, y));
  }
  return icon;
}

// Halves while the result stays at least the wanted size, then scales the rest of the way, so
// small icons are filtered from a near size and stay smooth.
RgbaImage scaled(const RgbaImage& master, int size) {
  RgbaImage image = master;
  while (image.width() / 2 >= size) image = image.transformed(0.0f, image.width() / 2, image.height() / 2);
  if (image.width() != size) image = image.transformed(0.0f, size, size);
  return image;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s OUT_DIR SIZE...\n", argv[0]);
    return 2;
  }
  std::string error;
  RenderContextParams params;
  std::unique_ptr<RenderContext> context = RenderContext::create(params, error);
  if (!context) {
    std::fprintf(stderr, "icon painter: %s\n", error.c_str());
    return 1;
  }
  const RgbaImage master = paint_master(*context);
  for (int i = 2; i < argc; ++i) {
    const int size = std::atoi(argv[i]);
    if (size < 8 || size > kMaster) {
      std::fprintf(stderr, "icon painter: size '%s' is not in 8..%d\n", argv[i], kMaster);
      return 2;
    }
    const std::string folder = std::string(argv[1]) + "/" + std::to_string(size) + "x" + std::to_string(size);
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (!scaled(master, size).save_png(folder + "/quillbox.png", &error)) {
      std::fprintf(stderr, "icon painter: %s\n", error.c_str());
      return 1;
    }
  }
  return 0;
}
