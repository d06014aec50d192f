#include "platform/render/model/Material.h"

#include <gtest/gtest.h>

#include "platform/render/model/MeshRenderer.h"
#include "platform/render/model/SpriteRenderer.h"

namespace qb::platform {
namespace {

constexpr Color kRed{1, 0, 0, 1};
constexpr Color kGreen{0, 1, 0, 1};

TEST(Material, ASharedMaterialChangesEveryRendererUsingItUntilOneTakesACopy) {
  MeshRenderer base, top, piece;
  const MaterialPtr blocks = make_material();
  for (MeshRenderer* r : {&base, &top, &piece}) r->set_shared_material(blocks);

  blocks->color = kRed;
  for (MeshRenderer* r : {&base, &top, &piece}) EXPECT_EQ(r->drawn_color(), kRed);

  // A copy of its own starts as the shared one and from then on goes its own way.
  top.material().color = kGreen;
  EXPECT_TRUE(top.has_own_material());
  EXPECT_EQ(top.drawn_color(), kGreen);
  EXPECT_EQ(base.drawn_color(), kRed);
  blocks->color = Color{0, 0, 1, 1};
  EXPECT_EQ(top.drawn_color(), kGreen);
  EXPECT_EQ(piece.drawn_color(), (Color{0, 0, 1, 1}));
  EXPECT_EQ(&top.material(), top.shared_material().get()) << "asking again keeps the same copy";

  // Back on a shared material.
  top.set_shared_material(blocks);
  EXPECT_FALSE(top.has_own_material());
  EXPECT_EQ(top.drawn_color(), (Color{0, 0, 1, 1}));
}

TEST(Material, WithoutAMaterialARendererIsItsOwnColourAndTheMaterialTintsIt) {
  SpriteRenderer sky;
  EXPECT_EQ(sky.shared_material(), nullptr);
  EXPECT_EQ(sky.drawn_color(), (Color{1, 1, 1, 1}));
  sky.color = Color{1, 1, 1, 0.5f};
  sky.set_shared_material(make_material(Color{0.5f, 1, 1, 1}, "cloud"));
  EXPECT_EQ(sky.drawn_color(), (Color{0.5f, 1, 1, 0.5f}));
  EXPECT_EQ(sky.picture(), "cloud");
  sky.sprite = "star";  // the renderer's own picture wins
  EXPECT_EQ(sky.picture(), "star");

  // A copy made without a shared material starts from the default.
  MeshRenderer lone;
  lone.material().texture_offset = {0.25f, 0.0f};
  EXPECT_TRUE(lone.current_material().tiled());
  EXPECT_EQ(lone.current_material().color, (Color{1, 1, 1, 1}));
}

}  // namespace
}  // namespace qb::platform
