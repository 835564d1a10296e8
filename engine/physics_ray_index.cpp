// The ray index: rebuilding it from the service's colliders, keeping poses and cells up to
// date, and walking a ray through the cells it crosses.
#include "engine/physics_ray_index.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include <BulletCollision/CollisionDispatch/btCollisionObject.h>
#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletCollision/CollisionShapes/btCompoundShape.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>

#include "engine/bullet_physics.h"

namespace ss::detail {

namespace {

// Bounds are widened by this much so float rounding in them never drops a hit the exact
// test would find; they only decide which colliders are tested.
constexpr btScalar kBoundsSlack = 1.0e-3f;
// Cells kept beyond the occupied ones at a rebuild, so a collider walking along the track
// does not force a rebuild at every cell it enters.
constexpr int kSpareCells = 16;
// Bounds farther out than this along z go in the long list rather than into cells.
constexpr btScalar kFarthestCelledZ = 1.0e6f;

bool SameTransform(const btTransform& a, const btTransform& b) {
    return std::memcmp(&a, &b, sizeof(btTransform)) == 0;
}

// Whether the segment from `from` along `delta` meets the box lo..hi no later than
// `fraction`; `inverseDelta` holds 1 / delta per axis (infinite for a zero component).
bool SegmentMeetsBounds(const btVector3& from, const btVector3& inverseDelta, const btVector3& lo,
                        const btVector3& hi, btScalar fraction) {
    btScalar enter = 0;
    btScalar leave = fraction;
    for (int i = 0; i < 3; ++i) {
        if (std::isinf(inverseDelta[i])) {
            if (from[i] < lo[i] || from[i] > hi[i]) return false;
            continue;
        }
        btScalar t0 = (lo[i] - from[i]) * inverseDelta[i];
        btScalar t1 = (hi[i] - from[i]) * inverseDelta[i];
        if (t0 > t1) std::swap(t0, t1);
        enter = std::max(enter, t0);
        leave = std::min(leave, t1);
        if (enter > leave) return false;
    }
    return true;
}

// Cells this far out stand for everything beyond; no cell is ever laid out there, and a
// ray from a point not a number (which meets nothing) stays within int.
constexpr btScalar kOutermostCell = 1 << 24;

int CellOf(btScalar z) {
    const btScalar cell = std::floor(z / RayIndex::kCellLength);
    if (!(cell > -kOutermostCell)) return -static_cast<int>(kOutermostCell);
    if (!(cell < kOutermostCell)) return static_cast<int>(kOutermostCell);
    return static_cast<int>(cell);
}

}  // namespace

void RayIndex::Cover(LayerMask mask) {
    if ((mask & ~layers_) == 0) return;
    layers_ |= mask;
    valid_ = false;
}

void RayIndex::StaticMoved(const ColliderState& c) {
    if (!valid_ || c.rayEntry < 0 || static_cast<size_t>(c.rayEntry) >= entries_.size()) return;
    const auto id = static_cast<uint32_t>(c.rayEntry);
    if (entries_[id].collider != &c) return;
    if (Pose(entries_[id])) Move(id);
}

void RayIndex::Prepare(std::span<ColliderState* const> statics,
                       std::span<BodyState* const> bodies) {
    if (!valid_) {
        Rebuild(statics, bodies);
        return;
    }
    if (!bodiesMoved_) return;
    bodiesMoved_ = false;
    for (const uint32_t id : onBodies_) {
        if (Pose(entries_[id])) Move(id);
    }
    // A collider that left the cells asks for them to be laid out around it again.
    if (!valid_) Rebuild(statics, bodies);
}

void RayIndex::Rebuild(std::span<ColliderState* const> statics,
                       std::span<BodyState* const> bodies) {
    valid_ = true;
    bodiesMoved_ = false;
    entries_.clear();
    onBodies_.clear();
    longList_.clear();
    for (auto& cell : cells_) cell.clear();
    for (ColliderState* c : statics) {
        if (c->inWorld && c->object != nullptr) Add(*c, *c->object, nullptr, false);
    }
    for (BodyState* b : bodies) {
        if (!b->inWorld || b->rb == nullptr) continue;
        for (ColliderState* c : b->colliders) {
            if (!c->live) continue;
            if (c->object != nullptr && c->inWorld) {
                Add(*c, *c->object, nullptr, true);  // a trigger following a solid body
            } else if (b->compound != nullptr && c->childIndex >= 0) {
                Add(*c, *b->rb, &b->compound->getChildTransform(c->childIndex), true);
            } else if (b->compound == nullptr && !b->solids.empty() && b->solids.front() == c) {
                Add(*c, *b->rb, nullptr, true);
            }
        }
    }
    // Cells cover the occupied stretch of z with some to spare on either side.
    int first = 0;
    int last = -1;
    for (const Entry& e : entries_) {
        if (e.firstCell == kLongEntry) continue;
        if (last < first) {
            first = e.firstCell;
            last = e.lastCell;
        }
        first = std::min(first, e.firstCell);
        last = std::max(last, e.lastCell);
    }
    if (last >= first) {
        cellBase_ = first - kSpareCells;
        cells_.resize(static_cast<size_t>(last - first + 1 + 2 * kSpareCells));
    } else {
        cells_.clear();
    }
    for (uint32_t id = 0; id < entries_.size(); ++id) Insert(id);
}

void RayIndex::Add(ColliderState& c, const btCollisionObject& object, const btTransform* child,
                   bool onBody) {
    if ((LayerBit(c.built.layer) & layers_) == 0 || c.shape == nullptr) return;
    Entry e;
    e.collider = &c;
    e.object = &object;
    e.hasChild = child != nullptr;
    if (child != nullptr) e.child = *child;
    e.onBody = onBody;
    e.trigger = c.built.trigger;
    e.layer = LayerBit(c.built.layer);
    const btCollisionShape& shape = *c.shape;
    e.shapeType = shape.getShapeType();
    switch (e.shapeType) {
        case BOX_SHAPE_PROXYTYPE:
            e.half = static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin();
            break;
        case SPHERE_SHAPE_PROXYTYPE:
            e.radius = static_cast<const btSphereShape&>(shape).getRadius();
            break;
        case CAPSULE_SHAPE_PROXYTYPE: {
            const auto& capsule = static_cast<const btCapsuleShape&>(shape);
            e.radius = capsule.getRadius();
            e.halfHeight = capsule.getHalfHeight();
            e.axis = capsule.getUpAxis();
            break;
        }
        default:
            return;  // colliders make no other shape
    }
    e.pose = object.getWorldTransform();
    if (e.hasChild) e.pose = e.pose * e.child;
    e.inverse = e.pose.inverse();
    Bounds(e);
    CellsOf(e, e.firstCell, e.lastCell);
    c.rayEntry = static_cast<int32_t>(entries_.size());
    if (onBody) onBodies_.push_back(static_cast<uint32_t>(entries_.size()));
    entries_.push_back(e);
}

bool RayIndex::Pose(Entry& e) {
    btTransform pose = e.object->getWorldTransform();
    if (e.hasChild) pose = pose * e.child;
    if (SameTransform(pose, e.pose)) return false;
    e.pose = pose;
    e.inverse = pose.inverse();
    Bounds(e);
    return true;
}

void RayIndex::Bounds(Entry& e) {
    const btVector3 centre = e.pose.getOrigin();
    btVector3 extent;
    switch (e.shapeType) {
        case BOX_SHAPE_PROXYTYPE: {
            const btMatrix3x3 basis = e.pose.getBasis().absolute();
            extent = btVector3(basis[0].dot(e.half), basis[1].dot(e.half), basis[2].dot(e.half));
            break;
        }
        case CAPSULE_SHAPE_PROXYTYPE: {
            btVector3 axis = e.pose.getBasis().getColumn(e.axis).absolute() * e.halfHeight;
            extent = axis + btVector3(e.radius, e.radius, e.radius);
            break;
        }
        default:
            extent = btVector3(e.radius, e.radius, e.radius);
            break;
    }
    extent += btVector3(kBoundsSlack, kBoundsSlack, kBoundsSlack);
    e.lo = centre - extent;
    e.hi = centre + extent;
}

void RayIndex::CellsOf(const Entry& e, int& first, int& last) const {
    const bool far = !(e.lo.z() > -kFarthestCelledZ && e.hi.z() < kFarthestCelledZ);
    if (far || (e.hi.z() - e.lo.z()) > kCellLength * kLongestInCells) {
        first = kLongEntry;
        last = kLongEntry;
        return;
    }
    first = CellOf(e.lo.z());
    last = CellOf(e.hi.z());
}

void RayIndex::Insert(uint32_t id) {
    const Entry& e = entries_[id];
    const int cellEnd = cellBase_ + static_cast<int>(cells_.size());
    if (e.firstCell == kLongEntry) {
        longList_.push_back(id);
        return;
    }
    if (e.firstCell < cellBase_ || e.lastCell >= cellEnd) {
        valid_ = false;  // left the cells: the next ray rebuilds them around it
        return;
    }
    for (int k = e.firstCell; k <= e.lastCell; ++k) Cell(k).push_back(id);
}

void RayIndex::Remove(uint32_t id) {
    const Entry& e = entries_[id];
    auto drop = [id](std::vector<uint32_t>& list) {
        const auto it = std::find(list.begin(), list.end(), id);
        if (it == list.end()) return;
        *it = list.back();
        list.pop_back();
    };
    if (e.firstCell == kLongEntry) {
        drop(longList_);
        return;
    }
    const int cellEnd = cellBase_ + static_cast<int>(cells_.size());
    for (int k = std::max(e.firstCell, cellBase_); k <= e.lastCell && k < cellEnd; ++k) {
        drop(Cell(k));
    }
}

void RayIndex::Move(uint32_t id) {
    Entry& e = entries_[id];
    int newFirst = 0;
    int newLast = 0;
    CellsOf(e, newFirst, newLast);
    if (newFirst == e.firstCell && newLast == e.lastCell) return;
    Remove(id);
    e.firstCell = newFirst;
    e.lastCell = newLast;
    Insert(id);
}

ColliderState* RayIndex::Raycast(const RaySegment& ray, LayerMask mask, bool triggers,
                                 btScalar& fraction, btVector3& normal) {
    if (++stamp_ == 0) {
        for (Entry& e : entries_) e.stamp = 0;
        stamp_ = 1;
    }
    const btVector3 delta = ray.to - ray.from;
    btVector3 inverseDelta;
    for (int i = 0; i < 3; ++i) {
        inverseDelta[i] = delta[i] == 0 ? std::numeric_limits<btScalar>::infinity() : 1 / delta[i];
    }
    ColliderState* hit = nullptr;
    for (const uint32_t id : longList_) {
        Test(entries_[id], ray, inverseDelta, mask, triggers, fraction, normal, hit);
    }
    if (cells_.empty()) return hit;

    const int lastCell = cellBase_ + static_cast<int>(cells_.size()) - 1;
    const int fromCell = std::clamp(CellOf(ray.from.z()), cellBase_ - 1, lastCell + 1);
    const int toCell = std::clamp(CellOf(ray.to.z()), cellBase_ - 1, lastCell + 1);
    const int step = toCell >= fromCell ? 1 : -1;
    for (int k = fromCell;; k += step) {
        if (k >= cellBase_ && k <= lastCell) {
            // The cell begins beyond the closest hit so far: so does everything after it.
            if (k != fromCell) {
                const btScalar edge = static_cast<btScalar>(step > 0 ? k : k + 1) * kCellLength;
                if ((edge - ray.from.z()) * inverseDelta.z() > fraction) break;
            }
            for (const uint32_t id : Cell(k)) {
                Test(entries_[id], ray, inverseDelta, mask, triggers, fraction, normal, hit);
            }
        }
        if (k == toCell) break;
    }
    return hit;
}

void RayIndex::Test(Entry& e, const RaySegment& ray, const btVector3& inverseDelta, LayerMask mask,
                    bool triggers, btScalar& fraction, btVector3& normal, ColliderState*& hit) {
    if (e.stamp == stamp_) return;
    e.stamp = stamp_;
    if ((e.layer & mask) == 0 || (e.trigger && !triggers)) return;
    if (!SegmentMeetsBounds(ray.from, inverseDelta, e.lo, e.hi, fraction)) return;
    bool met = false;
    switch (e.shapeType) {
        case BOX_SHAPE_PROXYTYPE:
            met = RayHitsBox(ray, e.pose, e.inverse, e.half, fraction, normal);
            break;
        case SPHERE_SHAPE_PROXYTYPE:
            met = RayHitsSphere(ray, e.pose.getOrigin(), e.radius, fraction, normal);
            break;
        case CAPSULE_SHAPE_PROXYTYPE:
            met = RayHitsCapsule(ray, e.pose, e.inverse, e.axis, e.halfHeight, e.radius, fraction,
                                 normal);
            break;
        default:
            break;
    }
    if (met) hit = e.collider;
}

}  // namespace ss::detail
