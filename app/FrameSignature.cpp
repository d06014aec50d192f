/*
 * Folds the state behind a frame's picture into one running hash, in a fixed order: device and
 * scene, camera, 3D components, UI draw items, then banner and shares. Nothing is kept between
 * calls; FrontEnd::frame_needed stores the number of the last drawn frame and compares. A property
 * the renderer newly reads must be added here too, or changing it leaves the old picture up until
 * the front end's periodic refresh.
 */
#include "app/FrameSignature.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <string_view>

#include "platform/ads/AdService.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Device.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/render/model/MeshRenderer.h"
#include "platform/render/model/SpriteRenderer.h"
#include "platform/render/model/TextMesh.h"
#include "platform/share/ShareService.h"
#include "platform/ui/Image.h"
#include "platform/ui/Panel.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"

namespace qb::app {
namespace {

// FNV-1a over the bytes of plain values and texts.
class Hasher {
 public:
  // Each byte is mixed into the result so far, so the same values in another order give another
  // number.
  void bytes(const void* p, size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) h_ = (h_ ^ b[i]) * 1099511628211ull;
  }
  template <class T>
  void value(const T& v) {
    // The raw bytes are hashed; a std::string passed here would contribute its internals instead
    // of its characters, so texts go through text().
    static_assert(std::is_trivially_copyable_v<T>);
    bytes(&v, sizeof v);
  }
  // The length goes first to keep neighbouring texts apart: "ab" then "c" differs from "a" then
  // "bc".
  void text(std::string_view s) {
    value(s.size());
    bytes(s.data(), s.size());
  }
  void color(const platform::Color& c) { value(c); }
  void material(const platform::Material& m) {
    color(m.color);
    text(m.texture);
    value(m.texture_offset);
    value(m.texture_scale);
  }
  size_t result() const { return h_; }

 private:
  size_t h_ = 1469598103934665603ull;
};

}  // namespace

size_t frame_signature(const platform::Device& device) {
  using namespace qb::platform;
  Hasher h;
  h.value(device.orientation());
  h.value(device.screen_size());
  const Scene* scene = device.scene();
  h.value(scene);
  // With no scene the number rests on the orientation, the screen size and the null pointer alone.
  if (!scene) return h.result();

  if (const Camera* camera = Camera::main(device)) {
    h.value(camera->transform().world_matrix());
    h.value(camera->orthographic);
    h.value(camera->orthographic_size);
    h.value(camera->field_of_view);
    h.color(camera->background);
  }
  for (const MeshRenderer* m : scene->find_components<MeshRenderer>()) {
    // A disabled component adds nothing, so switching one on or off changes the number.
    if (!m->enabled()) continue;
    // The address tells apart two components whose values are otherwise equal.
    h.value(m);
    h.value(m->transform().world_matrix());
    h.value(m->mesh);
    // Hashes which mesh object is used, not the data inside it.
    h.value(m->custom_mesh.get());
    h.color(m->color);
    h.value(m->lit);
    h.material(m->current_material());
  }
  for (const SpriteRenderer* s : scene->find_components<SpriteRenderer>()) {
    if (!s->enabled()) continue;
    h.value(s);
    h.value(s->transform().world_matrix());
    h.text(s->sprite);
    h.color(s->color);
    h.value(s->size);
    h.value(s->flip_x);
    h.value(s->flip_y);
    h.value(s->sorting_order);
    h.material(s->current_material());
  }
  for (const TextMesh* t : scene->find_components<TextMesh>()) {
    if (!t->enabled()) continue;
    h.value(t);
    h.value(t->transform().world_matrix());
    h.text(t->text);
    h.color(t->color);
    h.value(t->character_size);
    h.value(t->bold);
    h.value(t->anchor);
  }
  if (const auto* ui = device.subsystem<UiSystem>()) {
    // Items are hashed in the order they are visited, so a changed draw order counts as a change.
    ui->for_each_draw_item([&](const UiDrawItem& item) {
      h.value(item.graphic);
      h.value(item.rect);
      h.color(item.color);
      h.value(item.alpha);
      // The kind decides the cast, so each case must name the class that reports that kind.
      switch (item.graphic->kind()) {
        case GraphicKind::Text: {
          const auto& t = static_cast<const Text&>(*item.graphic);
          h.text(t.text);
          h.value(t.font_size);
          h.value(t.bold);
          break;
        }
        case GraphicKind::Image: {
          const auto& i = static_cast<const Image&>(*item.graphic);
          h.text(i.sprite);
          h.value(i.fill_amount);
          break;
        }
        case GraphicKind::Panel: {
          const auto& p = static_cast<const Panel&>(*item.graphic);
          h.color(p.border_color);
          h.value(p.corner_radius);
          break;
        }
      }
    });
    // The caret blinks: a focused field changes the picture on its own.
    if (ui->focused_field()) h.value(std::floor(device.time().unscaled_time * 10.0));
  }
  if (const auto* ads = device.subsystem<AdService>()) h.value(ads->banner_visible());
  if (const auto* share = device.subsystem<ShareService>()) h.value(share->share_count());
  return h.result();
}

}  // namespace qb::app
