#pragma once
#include <string_view>
#include <vector>

#include "platform/engine/Math.h"

namespace qb::platform {

class GameObject;

// Position, rotation and scale of an object, local to its parent, and the parent/child hierarchy.
// World values are computed from the parent chain on demand.
class Transform {
 public:
  explicit Transform(GameObject& owner) : owner_(&owner) {}

  GameObject& game_object() const { return *owner_; }

  Vec3 local_position() const { return local_position_; }
  Quat local_rotation() const { return local_rotation_; }
  Vec3 local_scale() const { return local_scale_; }
  void set_local_position(Vec3 p) { local_position_ = p; }
  void set_local_rotation(Quat r) { local_rotation_ = glm::normalize(r); }
  void set_local_scale(Vec3 s) { local_scale_ = s; }
  Vec3 local_euler_angles() const;  // degrees
  void set_local_euler_angles(Vec3 degrees);

  Vec3 position() const;
  Quat rotation() const;
  Vec3 lossy_scale() const;  // product of the scales up the chain, ignoring rotation
  void set_position(Vec3 world);
  void set_rotation(Quat world);
  Vec3 euler_angles() const;  // degrees, each in [0, 360)
  void set_euler_angles(Vec3 degrees);

  Vec3 forward() const;  // +Z of the object in world space
  Vec3 up() const;       // +Y
  Vec3 right() const;    // +X
  void translate(Vec3 delta, bool world_space = false);
  void rotate(Vec3 euler_degrees, bool world_space = false);
  // Turns the object about the world line through `point` along `axis` by `degrees`, moving its
  // position round the line and turning its rotation with it (positive turns +Z towards +X about
  // +Y, as a positive euler y does). A zero axis does nothing.
  void rotate_around(Vec3 point, Vec3 axis, float degrees);
  void look_at(Vec3 target, Vec3 world_up = {0, 1, 0});

  Mat4 local_matrix() const;
  Mat4 world_matrix() const;
  Vec3 transform_point(Vec3 local) const;
  Vec3 inverse_transform_point(Vec3 world) const;

  Transform* parent() const { return parent_; }
  // Re-parents; with keep_world the object stays where it is in the world.
  void set_parent(Transform* parent, bool keep_world = true);
  const std::vector<Transform*>& children() const { return children_; }
  int child_count() const { return static_cast<int>(children_.size()); }
  Transform* child(int index) const;
  // A descendant by name; "a/b" walks a path of child names.
  Transform* find(std::string_view path) const;
  int sibling_index() const;
  void set_sibling_index(int index);  // drawing order among siblings (UI)
  void set_as_last_sibling();
  bool is_child_of(const Transform& ancestor) const;

 private:
  friend class GameObject;
  friend class Device;
  void detach_from_parent();

  GameObject* owner_;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  Vec3 local_position_{0.0f};
  Quat local_rotation_{1.0f, 0.0f, 0.0f, 0.0f};
  Vec3 local_scale_{1.0f};
};

}  // namespace qb::platform
