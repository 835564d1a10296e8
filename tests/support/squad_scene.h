// A small squad scene built in code, for the squad's tests and benchmarks: a carrier with
// two point holders of five points each, a squad manager, and a soldier template with a gun
// (four gun-level children) and six equipment items, each with one piece (an Item, listed
// in allItems). Formations can be laid out directly (rows of given points, stacks of given
// heights) without going through the reshaping steps, and checked against the formation's
// invariants.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "platform/world.h"
#include "squad/solider.h"
#include "squad/soliders_manager.h"
#include "squad/soliders_parent.h"
#include "ui/ui_manager.h"

namespace ss {
class LevelManager;
}

namespace ss::test {

enum class SquadSide { Left, Right };
enum class Bucket { Ground, Mid, Outer };

struct SquadSceneOptions {
    int pointsPerSide = 5;
    // Stored under "SoliderCount" before the manager wakes. 0: the manager builds nothing
    // before its first frame, so a test lays out its own.
    int createSoliderCount = 0;
    // False: nothing is stored, as on a fresh install.
    bool storeSoliderCount = true;
    float soliderHeight = 1.2f;
    float intervalZ = 1.5f;
    float pointSpacing = 0.6f;
    // A level manager (run flags, an end point at z 100, no maps) and a UI manager with
    // the squad slider; off for callers that bring their own.
    bool withLevelAndHud = false;
};

class SquadScene {
public:
    explicit SquadScene(World& world, const SquadSceneOptions& options = {});

    World& world;
    SolidersManager* manager = nullptr;
    SolidersParent* carrier = nullptr;
    // With withLevelAndHud: the run flags and the end point (no map is shown), and the UI
    // manager holding the squad slider, ranged -100 to 100. Null otherwise.
    LevelManager* level = nullptr;
    UIManager* ui = nullptr;
    ObjectTemplate soliderTemplate;
    Material aliveMaterial;
    Material deadMaterial;
    Material itemMaterial;

    // A new soldier clone under the carrier, reset as the pool would reset it, in no bucket.
    Solider* NewSolider();
    // Files new soldiers in a bucket: on the given ground points, or `count` on a stack.
    std::vector<Solider*> Ground(SquadSide side, int row, std::initializer_list<int> points);
    std::vector<Solider*> Stack(SquadSide side, Bucket bucket, int row, int count);

    SoliderDict& Dict(SquadSide side, Bucket bucket) const;
    // The indexes of a list in list order; empty when the row has no entry.
    std::vector<int> Indexes(SquadSide side, Bucket bucket, int row) const;
    // Every soldier in the buckets.
    std::vector<Solider*> FiledSoliders() const;
    // Living soldiers under the carrier.
    std::vector<Solider*> LivingSoliders() const;
    // Local position of point k of a side.
    glm::vec3 Point(SquadSide side, int k) const;

private:
    Transform* leftTrans_ = nullptr;
    Transform* rightTrans_ = nullptr;
};

// Empty when the formation keeps its invariants, else what is wrong: every living soldier
// under the carrier is in exactly one list of one bucket, under its HorizontalNum; every
// filed soldier is alive and under the carrier; ground rows are numbered 0.. without gaps
// and hold no more soldiers than their side's capacity.
std::string CheckFormation(const SquadScene& scene);

}  // namespace ss::test
