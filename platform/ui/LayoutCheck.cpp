#include "platform/ui/LayoutCheck.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <unordered_map>

#include "platform/engine/GameObject.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Panel.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"

namespace qb::platform {
namespace {

constexpr float kShownAlpha = 0.05f;  // below this an element counts as not shown
constexpr float kOpaqueAlpha = 0.9f;  // a panel at least this opaque hides what lies under it
constexpr float kCoverAlpha = 0.5f;   // a panel or picture this opaque over a button hides it
constexpr float kInkInset = 0.12f;    // ems a line's ink stays clear of its line box, top and bottom

struct Box {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool empty() const { return x1 <= x0 || y1 <= y0; }
};

Box box_of(const Rect& r) {
  return {r.x, r.y, r.x + r.w, r.y + r.h};
}

Box intersect(const Box& a, const Box& b) {
  return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

bool inside(const Box& inner, const Box& outer, float tol) {
  return inner.x0 >= outer.x0 - tol && inner.y0 >= outer.y0 - tol && inner.x1 <= outer.x1 + tol &&
         inner.y1 <= outer.y1 + tol;
}

std::string fmt(const Box& b) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "(%.0f,%.0f)-(%.0f,%.0f)", static_cast<double>(b.x0),
                static_cast<double>(b.y0), static_cast<double>(b.x1), static_cast<double>(b.y1));
  return buf;
}

std::string path_of(const GameObject& o) {
  std::string out = o.name();
  for (const Transform* t = o.transform().parent(); t; t = t->parent())
    out = t->game_object().name() + "/" + out;
  return out;
}

// The object whose layout a text or field belongs to ends at the first parent with a field.
bool in_input_field(const GameObject& o) {
  const Transform* parent = o.transform().parent();
  return o.get_component<InputField>() || (parent && parent->game_object().get_component<InputField>());
}

bool layout_free(const GameObject& o) {
  for (const GameObject* g = &o; g;
       g = g->transform().parent() ? &g->transform().parent()->game_object() : nullptr) {
    if (const auto* rt = g->get_component<RectTransform>(); rt && rt->layout_free) return true;
  }
  return false;
}

// `a` is `b` or one of its parents.
bool is_ancestor(const GameObject& a, const GameObject& b) {
  for (const GameObject* g = &b; g;
       g = g->transform().parent() ? &g->transform().parent()->game_object() : nullptr) {
    if (g == &a) return true;
  }
  return false;
}

struct Shown {
  const GameObject* object = nullptr;
  GraphicKind kind = GraphicKind::Panel;
  Box box;             // the rect, or a text's inked lines
  Box rect;            // the element's drawn rect
  float alpha = 1.0f;  // the drawn colour's opacity
  size_t order = 0;    // draw order
  bool fits = true;    // texts: the layout fits the rect
  Vec2 needs{0.0f};    // texts: the block's size
  std::string text;    // texts: what it says
};

std::string quoted(const std::string& s) {
  std::string t = s.size() > 40 ? s.substr(0, 37) + "..." : s;
  for (char& c : t) {
    if (c == '\n') c = ' ';
  }
  return "\"" + t + "\"";
}

}  // namespace

std::vector<LayoutProblem> check_layout(const UiSystem& ui, const LayoutCheckOptions& options) {
  const float tol = options.tolerance;
  const Vec2 screen = ui.screen_size();
  const Box canvas{0.0f, 0.0f, screen.x, screen.y};

  std::vector<Shown> shown;
  std::unordered_map<const GameObject*, size_t> panel_of;  // the object's visible panel item
  ui.for_each_draw_item([&](const UiDrawItem& item) {
    if (item.color.a < kShownAlpha || !item.rect_transform) return;
    const GameObject& o = item.rect_transform->game_object();
    if (layout_free(o)) return;
    Shown s;
    s.object = &o;
    s.kind = item.graphic->kind();
    s.rect = box_of(item.rect);
    s.box = s.rect;
    s.alpha = item.color.a;
    s.order = shown.size();
    if (s.kind == GraphicKind::Text) {
      const auto& text = static_cast<const Text&>(*item.graphic);
      if (text.text.empty() || in_input_field(o)) return;
      // Laid out at the element's own size, then scaled as drawn (a held button, a tween).
      const Rect laid = item.rect_transform->rect();
      const float scale = item.rect.w > 0.0f && laid.w > 0.0f ? item.rect.w / laid.w : 1.0f;
      const Rect own{item.rect.x, item.rect.y, item.rect.w / scale, item.rect.h / scale};
      const TextLayout layout = layout_text(text, own, options.measure);
      // A line's box has leading above and below its ink: a text may use it.
      s.fits =
          layout.size.x <= own.w + tol && layout.size.y - 2.0f * layout.font_size * kInkInset <= own.h + tol;
      s.needs = layout.size;
      s.text = text.text;
      const float inset = layout.font_size * kInkInset;
      const auto sx = [&](float x) { return own.x + (x - own.x) * scale; };
      const auto sy = [&](float y) { return own.y + (y - own.y) * scale; };
      Box ink{1e9f, 1e9f, -1e9f, -1e9f};
      for (const TextLine& line : layout.lines) {
        if (line.width <= 0.0f) continue;
        ink.x0 = std::min(ink.x0, sx(line.position.x));
        ink.x1 = std::max(ink.x1, sx(line.position.x + line.width));
        ink.y0 = std::min(ink.y0, sy(line.position.y + inset));
        ink.y1 = std::max(ink.y1, sy(line.position.y + layout.line_height - inset));
      }
      if (ink.empty()) return;
      s.box = ink;
    } else if (s.kind == GraphicKind::Panel && !panel_of.contains(&o)) {
      panel_of.emplace(&o, shown.size());
    }
    shown.push_back(std::move(s));
  });

  std::vector<LayoutProblem> out;
  const auto report = [&](LayoutProblemKind kind, const GameObject& a, const GameObject* b,
                          std::string detail) {
    out.push_back({kind, path_of(a), b ? path_of(*b) : std::string(), std::move(detail)});
  };

  // The nearest visible panel an element sits in (its own object's panel for a text or image on it).
  const auto container_of = [&](const Shown& s) -> const Shown* {
    const GameObject* g = s.object;
    if (s.kind == GraphicKind::Panel)
      g = g->transform().parent() ? &g->transform().parent()->game_object() : nullptr;
    for (; g; g = g->transform().parent() ? &g->transform().parent()->game_object() : nullptr) {
      if (auto it = panel_of.find(g); it != panel_of.end() && &shown[it->second] != &s)
        return &shown[it->second];
    }
    return nullptr;
  };

  for (const Shown& s : shown) {
    if (!inside(s.box, canvas, tol)) {
      report(LayoutProblemKind::OffCanvas, *s.object, nullptr,
             fmt(s.box) + " on a " + std::to_string(static_cast<int>(screen.x)) + " x " +
                 std::to_string(static_cast<int>(screen.y)) + " screen");
    }
    if (s.kind == GraphicKind::Text && !s.fits) {
      char buf[160];
      std::snprintf(buf, sizeof buf, "%s needs %.0f x %.0f, its rect is %.0f x %.0f", quoted(s.text).c_str(),
                    static_cast<double>(s.needs.x), static_cast<double>(s.needs.y),
                    static_cast<double>(s.rect.x1 - s.rect.x0), static_cast<double>(s.rect.y1 - s.rect.y0));
      report(LayoutProblemKind::Clipped, *s.object, nullptr, buf);
    }
    if (const Shown* c = container_of(s); c && !inside(s.box, c->rect, tol)) {
      report(LayoutProblemKind::Spills, *s.object, c->object, fmt(s.box) + " reaches past " + fmt(c->rect));
    }
  }

  // Texts over texts. A later text over an earlier one is fine where an opaque panel drawn between
  // them covers their overlap.
  std::vector<const Shown*> texts;
  std::vector<const Shown*> opaque;
  for (const Shown& s : shown) {
    if (s.kind == GraphicKind::Text) texts.push_back(&s);
    if (s.kind == GraphicKind::Panel && s.alpha >= kOpaqueAlpha) opaque.push_back(&s);
  }
  for (size_t j = 0; j < texts.size(); ++j) {
    for (size_t i = 0; i < j; ++i) {
      const Shown& below = *texts[i];
      const Shown& above = *texts[j];
      if (below.object == above.object) continue;
      const Box both = intersect(below.box, above.box);
      if (both.x1 - both.x0 <= tol || both.y1 - both.y0 <= tol) continue;
      const bool hidden = std::any_of(opaque.begin(), opaque.end(), [&](const Shown* p) {
        return p->order > below.order && p->order < above.order && inside(both, p->rect, 0.0f);
      });
      if (hidden) continue;
      report(
          LayoutProblemKind::Overlap, *above.object, below.object,
          quoted(above.text) + " " + fmt(above.box) + " over " + quoted(below.text) + " " + fmt(below.box));
    }
  }

  // Buttons a press would not reach.
  for (const Shown& s : shown) {
    if (s.kind != GraphicKind::Panel) continue;
    const auto* sel = s.object->get_component<Selectable>();
    if (!sel || !sel->is_interactable()) continue;
    static constexpr Vec2 kProbes[] = {
        {0.5f, 0.5f}, {0.25f, 0.5f}, {0.75f, 0.5f}, {0.5f, 0.25f}, {0.5f, 0.75f}};
    for (const Vec2 at : kProbes) {
      const Vec2 p{s.rect.x0 + (s.rect.x1 - s.rect.x0) * at.x, s.rect.y0 + (s.rect.y1 - s.rect.y0) * at.y};
      if (!inside({p.x, p.y, p.x, p.y}, canvas, 0.0f)) continue;  // reported as off canvas
      // What lies over the point: an element that takes the press, or a panel or picture drawn over
      // the button's face.
      const GameObject* hit = ui.selectable_at(p) == sel ? nullptr : ui.hit_test(p);
      if (!hit) {
        for (auto it = shown.rbegin(); it != shown.rend() && it->order > s.order; ++it) {
          if (it->kind == GraphicKind::Text || it->alpha < kCoverAlpha || is_ancestor(*s.object, *it->object))
            continue;
          if (inside({p.x, p.y, p.x, p.y}, it->rect, 0.0f)) {
            hit = it->object;
            break;
          }
        }
      }
      if (!hit) continue;
      // Only the cover's own elements count, not those it shares with the button.
      bool modal = false;
      for (const GameObject* g = hit; g && !modal && !is_ancestor(*g, *s.object);
           g = g->transform().parent() ? &g->transform().parent()->game_object() : nullptr) {
        const auto* rt = g->get_component<RectTransform>();
        if (rt && inside(canvas, box_of(rt->screen_rect()), tol)) modal = true;
      }
      if (modal) break;
      char where[64];
      std::snprintf(where, sizeof where, "at (%.0f,%.0f)", static_cast<double>(p.x),
                    static_cast<double>(p.y));
      report(LayoutProblemKind::Covered, *s.object, hit, where);
      break;
    }
  }
  return out;
}

std::string describe(const LayoutProblem& p) {
  switch (p.kind) {
    case LayoutProblemKind::Overlap:
      return "overlap: '" + p.first + "' and '" + p.second + "': " + p.detail;
    case LayoutProblemKind::Clipped:
      return "clipped: '" + p.first + "': " + p.detail;
    case LayoutProblemKind::Spills:
      return "spills: '" + p.first + "' out of '" + p.second + "': " + p.detail;
    case LayoutProblemKind::OffCanvas:
      return "off canvas: '" + p.first + "': " + p.detail;
    case LayoutProblemKind::Covered:
      return "covered: '" + p.first + "' by '" + p.second + "' " + p.detail;
  }
  return p.detail;
}

}  // namespace qb::platform
