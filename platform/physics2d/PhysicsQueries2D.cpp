/*
 * Answers point, circle and ray queries against the Box2D world. The two overlap queries share a
 * path: Box2D offers the fixtures whose bounding boxes meet a search box, FixtureQuery keeps those
 * that pass the category mask and an exact shape test, and the survivors are reduced to one hit
 * per collider. The ray query instead lets NearestRay shorten the ray at each accepted hit.
 */
#include "platform/physics2d/detail/WorldImpl2D.h"

namespace qb::platform {

namespace {

// Collects each collider once, however many of its fixtures match.
void add_unique(std::vector<QueryHit2D>& hits, const QueryHit2D& hit) {
  // Compares collider handles, not bodies, so two colliders on one body both stay in the result.
  const auto same = [&](const QueryHit2D& h) { return h.collider == hit.collider; };
  if (std::none_of(hits.begin(), hits.end(), same)) hits.push_back(hit);
}

template <class Test>
class FixtureQuery final : public b2QueryCallback {
 public:
  FixtureQuery(std::uint16_t mask, Test test) : mask_(mask), test_(std::move(test)) {}
  bool ReportFixture(b2Fixture* f) override {
    // The bit test comes first, so fixtures of unwanted categories never pay for the shape test.
    if ((f->GetFilterData().categoryBits & mask_) != 0 && test_(f)) found.push_back(f);
    // Returning false would end the search at this fixture and lose the rest.
    return true;
  }
  std::vector<b2Fixture*> found;

 private:
  std::uint16_t mask_;
  Test test_;
};

class NearestRay final : public b2RayCastCallback {
 public:
  NearestRay(bool include_triggers, std::uint16_t mask) : include_triggers_(include_triggers), mask_(mask) {}
  float ReportFixture(b2Fixture* f, const b2Vec2& point, const b2Vec2& normal, float fraction) override {
    // For Box2D, -1 means ignore this fixture and go on with the ray unchanged.
    if ((f->IsSensor() && !include_triggers_) || (f->GetFilterData().categoryBits & mask_) == 0) return -1.0f;
    fixture = f;
    hit_point = point;
    hit_normal = normal;
    hit_fraction = fraction;
    // Clips the ray here, since fixtures are not reported in order of distance. After a hit at 0.8
    // only nearer ones can follow, say 0.3, so the last one stored is the nearest.
    return fraction;
  }
  b2Fixture* fixture = nullptr;
  b2Vec2 hit_point;
  b2Vec2 hit_normal;
  float hit_fraction = 1.0f;

 private:
  bool include_triggers_;
  std::uint16_t mask_;
};

}  // namespace

std::vector<QueryHit2D> PhysicsWorld2D::point_query(glm::vec2 point, std::uint16_t mask) const {
  assert(finite(point) && "query point must be finite");
  const b2Vec2 p = to_b2(point);
  FixtureQuery query(mask, [&](const b2Fixture* f) { return f->TestPoint(p); });
  b2AABB box;
  // The margin only widens the choice of candidates; TestPoint still decides with the exact point.
  box.lowerBound = p - b2Vec2(0.001f, 0.001f);
  box.upperBound = p + b2Vec2(0.001f, 0.001f);
  impl_->world.QueryAABB(&query, box);
  std::vector<QueryHit2D> hits;
  for (b2Fixture* f : query.found) add_unique(hits, impl_->hit_of(f));
  return hits;
}

std::vector<QueryHit2D> PhysicsWorld2D::overlap_circle(glm::vec2 centre, float radius,
                                                       std::uint16_t mask) const {
  assert(finite(centre) && radius > 0.0f && std::isfinite(radius) && "circle must be finite and positive");
  b2CircleShape circle;
  circle.m_radius = radius;
  b2Transform at;
  at.Set(to_b2(centre), 0.0f);
  FixtureQuery query(mask, [&](b2Fixture* f) {
    // Both child indices are 0 because circles and polygons have a single child in Box2D.
    return b2TestOverlap(&circle, 0, f->GetShape(), 0, at, f->GetBody()->GetTransform());
  });
  b2AABB box;
  box.lowerBound = to_b2(centre) - b2Vec2(radius, radius);
  box.upperBound = to_b2(centre) + b2Vec2(radius, radius);
  impl_->world.QueryAABB(&query, box);
  std::vector<QueryHit2D> hits;
  for (b2Fixture* f : query.found) add_unique(hits, impl_->hit_of(f));
  return hits;
}

std::optional<RayHit2D> PhysicsWorld2D::raycast(glm::vec2 from, glm::vec2 to, bool include_triggers,
                                                std::uint16_t mask) const {
  assert(finite(from) && finite(to) && "ray must be finite");
  const float length = glm::length(to - from);
  // A ray this short has no usable direction, so it counts as a miss.
  if (length <= 1e-6f) return std::nullopt;
  NearestRay ray(include_triggers, mask);
  impl_->world.RayCast(&ray, to_b2(from), to_b2(to));
  if (ray.fixture == nullptr) return std::nullopt;
  RayHit2D hit;
  hit.hit = impl_->hit_of(ray.fixture);
  hit.point = to_glm(ray.hit_point);
  hit.normal = to_glm(ray.hit_normal);
  // The fraction is relative to the full segment: 0.45 of a 10 unit ray is 4.5 units.
  hit.distance = ray.hit_fraction * length;
  return hit;
}

}  // namespace qb::platform
