// The ray index: the colliders on the layers that ray casts ask for, bucketed along the
// track's z, beside Bullet's broadphase. Bullet's tree holds every collider, the squad's and
// the triggers' too, so a bullet's ray walking it visits leaves no bullet can hit; the
// index holds only what rays look for and tests each candidate exactly, with the same
// shape tests the broadphase walk uses, so both give the same answers.
//
// Its layers are learned: the first ray whose mask asks for a layer the index lacks takes
// that layer in (a rebuild before that ray), so the index always holds every layer a ray
// asks for; layers no ray asks for stay out of it. Poses are Bullet's: the index reads them after
// every change of structure (a rebuild), after every step (the colliders on bodies) and when a
// static collider moves.
//
// Cells are kCellLength long along z; a collider longer than kLongestInCells cells (the
// ground) is kept in a list every ray tests. A ray visits the cells it crosses in its own
// direction and stops at the first cell that begins beyond its closest hit so far.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include <LinearMath/btTransform.h>

#include "engine/physics_ray_shapes.h"
#include "platform/physics.h"

class btCollisionObject;

namespace ss::detail {

struct BodyState;
struct ColliderState;

class RayIndex {
public:
    static constexpr btScalar kCellLength = 1.0f;
    static constexpr int kLongestInCells = 64;

    // Takes in the layers of `mask` it lacks, before the next ray.
    void Cover(LayerMask mask);
    LayerMask layers() const { return layers_; }

    // Something was added, removed or rebuilt: the index rebuilds before its next ray.
    void Invalidate() { valid_ = false; }
    // A step ran: colliders on bodies are re-posed before the next ray.
    void BodiesMoved() { bodiesMoved_ = true; }
    // A static collider was moved by its node.
    void StaticMoved(const ColliderState& c);

    // Brings the index up to date with the service's live colliders.
    void Prepare(std::span<ColliderState* const> statics, std::span<BodyState* const> bodies);

    // The closest admitted collider that the ray meets no later than `fraction`; lowers
    // `fraction` to the hit and sets `normal`. Call Prepare first.
    ColliderState* Raycast(const RaySegment& ray, LayerMask mask, bool triggers, btScalar& fraction,
                           btVector3& normal);

private:
    struct Entry {
        ColliderState* collider = nullptr;
        const btCollisionObject* object = nullptr;  // whose pose it takes
        btTransform child;                          // the pose within the object
        bool hasChild = false;
        bool onBody = false;
        bool trigger = false;
        LayerMask layer = 0;
        int shapeType = 0;
        btVector3 half;  // box half edges
        btScalar radius = 0;
        btScalar halfHeight = 0;
        int axis = 1;
        btTransform pose;
        btTransform inverse;
        btVector3 lo;  // world bounds, a little wider than the shape
        btVector3 hi;
        int firstCell = 0;  // the cells it is filed in; kLongEntry when in the long list
        int lastCell = 0;
        uint32_t stamp = 0;
    };
    static constexpr int kLongEntry = INT32_MIN;

    void Rebuild(std::span<ColliderState* const> statics, std::span<BodyState* const> bodies);
    void Add(ColliderState& c, const btCollisionObject& object, const btTransform* child,
             bool onBody);
    // Reads the entry's pose from Bullet and updates its bounds; true when it changed.
    bool Pose(Entry& e);
    void Bounds(Entry& e);
    void CellsOf(const Entry& e, int& first, int& last) const;
    void Insert(uint32_t id);
    void Remove(uint32_t id);
    void Move(uint32_t id);
    void Test(Entry& e, const RaySegment& ray, const btVector3& inverseDelta, LayerMask mask,
              bool triggers, btScalar& fraction, btVector3& normal, ColliderState*& hit);
    std::vector<uint32_t>& Cell(int cell) { return cells_[static_cast<size_t>(cell - cellBase_)]; }

    LayerMask layers_ = 0;
    bool valid_ = false;
    bool bodiesMoved_ = false;
    uint32_t stamp_ = 0;
    std::vector<Entry> entries_;
    std::vector<uint32_t> onBodies_;            // entries that a step may move
    std::vector<uint32_t> longList_;            // entries every ray tests
    std::vector<std::vector<uint32_t>> cells_;  // entry ids per cell, from cellBase_ on
    int cellBase_ = 0;
};

}  // namespace ss::detail
