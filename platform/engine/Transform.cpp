/*
 * Keeps an object's pose relative to its parent and works out world values by climbing the parent
 * chain on each call, so a moved parent shows at once in its descendants. World setters go the
 * other way, undoing the parent's transform before they store a local value. The hierarchy is held
 * twice, as a parent pointer and as the parent's ordered child list, so re-parenting must change
 * both.
 */
#include "platform/engine/Transform.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/engine/GameObject.h"

namespace qb::platform {

Vec3 Transform::local_euler_angles() const { return euler_deg_from_quat(local_rotation_); }
void Transform::set_local_euler_angles(Vec3 degrees) { local_rotation_ = quat_from_euler_deg(degrees); }

// Builds T * R * S, so a point is scaled first, then turned, then moved.
Mat4 Transform::local_matrix() const {
  Mat4 m = glm::translate(Mat4(1.0f), local_position_);
  m *= glm::mat4_cast(local_rotation_);
  return glm::scale(m, local_scale_);
}

Mat4 Transform::world_matrix() const {
  return parent_ ? parent_->world_matrix() * local_matrix() : local_matrix();
}

// The object's own rotation and scale don't move its origin, so the parent's matrix is enough.
Vec3 Transform::position() const {
  return parent_ ? Vec3(parent_->world_matrix() * Vec4(local_position_, 1.0f)) : local_position_;
}

Quat Transform::rotation() const {
  return parent_ ? glm::normalize(parent_->rotation() * local_rotation_) : local_rotation_;
}

Vec3 Transform::lossy_scale() const {
  return parent_ ? parent_->lossy_scale() * local_scale_ : local_scale_;
}

void Transform::set_position(Vec3 world) {
  local_position_ = parent_ ? Vec3(glm::inverse(parent_->world_matrix()) * Vec4(world, 1.0f)) : world;
}

void Transform::set_rotation(Quat world) {
  local_rotation_ =
      glm::normalize(parent_ ? glm::inverse(parent_->rotation()) * world : world);
}

Vec3 Transform::euler_angles() const { return euler_deg_from_quat(rotation()); }
void Transform::set_euler_angles(Vec3 degrees) { set_rotation(quat_from_euler_deg(degrees)); }

Vec3 Transform::forward() const { return rotation() * Vec3{0, 0, 1}; }
Vec3 Transform::up() const { return rotation() * Vec3{0, 1, 0}; }
Vec3 Transform::right() const { return rotation() * Vec3{1, 0, 0}; }

void Transform::translate(Vec3 delta, bool world_space) {
  if (world_space) {
    set_position(position() + delta);
  } else {
    set_position(position() + rotation() * delta);
  }
}

void Transform::rotate(Vec3 euler_degrees, bool world_space) {
  const Quat q = quat_from_euler_deg(euler_degrees);
  // A world turn multiplies on the left, a turn about the object's own axes on the right.
  if (world_space) {
    set_rotation(q * rotation());
  } else {
    local_rotation_ = glm::normalize(local_rotation_ * q);
  }
}

void Transform::rotate_around(Vec3 point, Vec3 axis, float degrees) {
  const float length = glm::length(axis);
  // Written as a negated test so that a NaN length is turned away too.
  if (!(length > 1e-6f)) return;
  const Quat q = glm::angleAxis(glm::radians(degrees), axis / length);
  set_position(point + q * (position() - point));
  set_rotation(q * rotation());
}

void Transform::look_at(Vec3 target, Vec3 world_up) {
  const Vec3 dir = target - position();
  if (glm::length(dir) < 1e-6f) return;
  set_rotation(glm::quatLookAtLH(glm::normalize(dir), world_up));
}

Vec3 Transform::transform_point(Vec3 local) const { return Vec3(world_matrix() * Vec4(local, 1.0f)); }
Vec3 Transform::inverse_transform_point(Vec3 world) const {
  return Vec3(glm::inverse(world_matrix()) * Vec4(world, 1.0f));
}

void Transform::detach_from_parent() {
  if (!parent_) return;
  auto& siblings = parent_->children_;
  siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  parent_ = nullptr;
}

void Transform::set_parent(Transform* parent, bool keep_world) {
  if (parent == parent_) return;
  if (parent == this || (parent && parent->is_child_of(*this))) return;  // would make a cycle
  // World values and the active state depend on the old parent, so they are read before the
  // detach.
  const Vec3 world_pos = position();
  const Quat world_rot = rotation();
  const Vec3 world_scale = lossy_scale();
  const bool was_active = owner_->active_in_hierarchy();
  detach_from_parent();
  parent_ = parent;
  if (parent_) parent_->children_.push_back(this);
  if (keep_world) {
    set_position(world_pos);
    set_rotation(world_rot);
    const Vec3 ps = parent_ ? parent_->lossy_scale() : Vec3{1.0f};
    // A world scale of 1 under a parent scaled by 2 is stored as 0.5; a parent scale of 0 gives 0
    // instead of a division by zero.
    local_scale_ = Vec3{ps.x != 0 ? world_scale.x / ps.x : 0, ps.y != 0 ? world_scale.y / ps.y : 0,
                        ps.z != 0 ? world_scale.z / ps.z : 0};
  }
  owner_->hierarchy_changed(was_active);
}

Transform* Transform::child(int index) const {
  if (index < 0 || index >= child_count()) return nullptr;
  return children_[static_cast<size_t>(index)];
}

Transform* Transform::find(std::string_view path) const {
  const auto slash = path.find('/');
  const std::string_view head = path.substr(0, slash);
  for (Transform* c : children_) {
    if (c->owner_->name() == head && !c->owner_->destroyed()) {
      if (slash == std::string_view::npos) return c;
      // A failed match goes on to later siblings: for "a/b", a first "a" without a "b" doesn't
      // hide a second one that has it.
      if (Transform* t = c->find(path.substr(slash + 1))) return t;
    }
  }
  return nullptr;
}

int Transform::sibling_index() const {
  if (!parent_) return 0;
  const auto& s = parent_->children_;
  return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}

void Transform::set_sibling_index(int index) {
  if (!parent_) return;
  auto& s = parent_->children_;
  s.erase(std::remove(s.begin(), s.end(), this), s.end());
  // The object is already out of the list, so index is its final place: moving A to 1 in A, B, C
  // gives B, A, C. Larger values land at the end.
  index = std::clamp(index, 0, static_cast<int>(s.size()));
  s.insert(s.begin() + index, this);
}

void Transform::set_as_last_sibling() { set_sibling_index(1 << 30); }

bool Transform::is_child_of(const Transform& ancestor) const {
  for (const Transform* p = parent_; p; p = p->parent_) {
    if (p == &ancestor) return true;
  }
  return false;
}

}  // namespace qb::platform
