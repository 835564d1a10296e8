// The tween service: a pool of running tweens advanced once per frame in start order.
//
// Tweens live in fixed-size chunks so their addresses never move: a setter or completion
// callback may start new tweens while the pool is being advanced. Finished and killed
// tweens are only marked; their slots go back to the free list when the pass is over, so
// the start-order list never shifts under the loop that walks it.
//
// A local move that a newer one on the same node overwrites at every step, and that ends
// no later than the newer one, can never show again: it is ended when the newer one starts,
// unless something between the two in start order could see the node mid-pass (a callable
// of the game's, or a world move, which reads its parents). A squad restarts its soldiers'
// formation moves several times a second, and without this every one ran to its end.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "platform/assert.h"
#include "platform/render.h"
#include "platform/scene.h"
#include "platform/tween.h"
#include "platform/ui.h"
#include "platform/world.h"

namespace ss {

float EaseValue(Ease ease, float t) {
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::OutQuad:
            return t * (2.0f - t);
        case Ease::OutBack: {
            constexpr float s = 1.70158f;
            const float u = t - 1.0f;
            return 1.0f + (s + 1.0f) * u * u * u + s * u * u;
        }
    }
    return t;
}

namespace {

constexpr uint32_t kNoSlot = ~0u;

// The newest running local move of each node, found without a search: open addressing
// with linear probing, kept at most half full, entries erased by shifting back.
class LatestMoves {
public:
    void Reserve(size_t count) {
        size_t capacity = 16;
        while (capacity < 2 * count) capacity *= 2;
        if (capacity > entries_.size()) Rehash(capacity);
    }

    uint32_t Find(const Transform* node) const {
        for (size_t i = Home(node);; i = Next(i)) {
            if (entries_[i].node == node) return entries_[i].slot;
            if (entries_[i].node == nullptr) return kNoSlot;
        }
    }

    void Set(const Transform* node, uint32_t slot) {
        if (2 * (count_ + 1) > entries_.size()) Rehash(2 * entries_.size());
        size_t i = Home(node);
        while (entries_[i].node != nullptr && entries_[i].node != node) i = Next(i);
        if (entries_[i].node == nullptr) ++count_;
        entries_[i] = {node, slot};
    }

    // Only while the node's entry still names this slot: a newer move may have taken it.
    void EraseIfSlot(const Transform* node, uint32_t slot) {
        size_t hole = Home(node);
        while (entries_[hole].node != node) {
            if (entries_[hole].node == nullptr) return;
            hole = Next(hole);
        }
        if (entries_[hole].slot != slot) return;
        --count_;
        // Pull back every later entry of the run that the hole would cut off from its home.
        for (size_t i = Next(hole); entries_[i].node != nullptr; i = Next(i)) {
            const size_t home = Home(entries_[i].node);
            const bool reachable =
                hole <= i ? (home > hole && home <= i) : (home > hole || home <= i);
            if (reachable) continue;
            entries_[hole] = entries_[i];
            hole = i;
        }
        entries_[hole] = {};
    }

private:
    struct Entry {
        const Transform* node = nullptr;
        uint32_t slot = kNoSlot;
    };

    size_t Home(const Transform* node) const {
        // Fibonacci hashing: the top bits of the product spread aligned addresses.
        return static_cast<size_t>((reinterpret_cast<uintptr_t>(node) * 0x9E3779B97F4A7C15ull) >>
                                   shift_);
    }
    size_t Next(size_t i) const { return (i + 1) & (entries_.size() - 1); }

    void Rehash(size_t capacity) {
        std::vector<Entry> old(capacity);
        old.swap(entries_);
        shift_ = 64;
        for (size_t c = capacity; c > 1; c /= 2) --shift_;
        count_ = 0;
        for (const Entry& e : old) {
            if (e.node != nullptr) Set(e.node, e.slot);
        }
    }

    std::vector<Entry> entries_;
    size_t count_ = 0;
    int shift_ = 64;
};

enum class Kind : unsigned char { Move, LocalMove, LocalAxis, Scale, Rotate, Punch, Color, Value };

glm::quat ToQuat(const glm::vec4& v) {
    return {v.w, v.x, v.y, v.z};
}
glm::vec4 FromQuat(const glm::quat& q) {
    return {q.x, q.y, q.z, q.w};
}

// Great-circle interpolation the short way round; t outside [0, 1] (an overshooting ease)
// carries on along the same circle.
glm::quat SlerpShortest(glm::quat a, glm::quat b, float t) {
    float cosine = glm::dot(a, b);
    if (cosine < 0.0f) {
        b = -b;
        cosine = -cosine;
    }
    if (cosine > 0.9995f) return glm::normalize(a + (b - a) * t);
    const float angle = std::acos(std::min(cosine, 1.0f));
    const float sine = std::sin(angle);
    const float wa = std::sin((1.0f - t) * angle) / sine;
    const float wb = std::sin(t * angle) / sine;
    return glm::normalize(a * wa + b * wb);
}

// Punch offset factor at progress t: half-swings of a sine, shrinking linearly to zero,
// with the swings to the far side scaled by the elasticity.
float PunchFactor(float t, int halfSwings, float elasticity) {
    if (t <= 0.0f || t >= 1.0f) return 0.0f;
    const float wave = std::sin(std::numbers::pi_v<float> * static_cast<float>(halfSwings) * t);
    const float side = wave < 0.0f ? elasticity : 1.0f;
    return wave * side * (1.0f - t);
}

}  // namespace

struct Tweens::Impl {
    struct Tween {
        Kind kind = Kind::Value;
        Ease ease = Ease::OutQuad;
        bool live = false;
        // It runs code that could read another node mid-pass, or reads its parents itself.
        bool observes = false;
        unsigned char axis = 0;
        int halfSwings = 0;
        float elasticity = 0.0f;
        float duration = 0.0f;
        double startTime = 0.0;  // on the game clock, so tweens and routines agree
        uint64_t startFrame = 0;
        uint64_t seq = 0;  // start order
        uint32_t slot = kNoSlot;
        const SlotTable* slots = nullptr;  // null: no owner whose death ends the tween
        ObjectId id{};
        const void* key = nullptr;
        Transform* node = nullptr;
        glm::vec4 from{0.0f};
        glm::vec4 to{0.0f};
        FloatSetter floatSetter;
        ColorSetter colorSetter;
        InplaceFunction<bool(), 24> alive;
        TweenCallback onComplete;
    };

    static constexpr size_t kChunk = 256;

    explicit Impl(World& w) : world(w) { Reserve(1024); }

    Tween& At(uint32_t index) { return chunks[index / kChunk][index % kChunk]; }

    void Reserve(size_t count) {
        while (chunks.size() * kChunk < count) {
            const auto base = static_cast<uint32_t>(chunks.size() * kChunk);
            chunks.push_back(std::make_unique<Tween[]>(kChunk));
            for (size_t i = kChunk; i-- > 0;) freeSlots.push_back(base + static_cast<uint32_t>(i));
        }
        order.reserve(chunks.size() * kChunk);
        freeSlots.reserve(chunks.size() * kChunk);
        latestMoves.Reserve(chunks.size() * kChunk);
    }

    uint32_t Acquire() {
        if (freeSlots.empty()) Reserve(chunks.size() * kChunk * 2);
        const uint32_t index = freeSlots.back();
        freeSlots.pop_back();
        return index;
    }

    static bool TargetAlive(const Tween& t) {
        return (t.slots == nullptr || t.slots->IsAlive(t.id)) && (!t.alive || t.alive());
    }

    // Writes the tween's value at eased progress p; `end` lands exactly on the end value.
    static void Apply(Tween& t, float p, bool end) {
        const glm::vec3 from(t.from);
        const glm::vec3 to(t.to);
        const glm::vec3 v = end ? to : from + (to - from) * p;
        switch (t.kind) {
            case Kind::Move:
                t.node->position(v);
                break;
            case Kind::LocalMove:
                t.node->localPosition(v);
                break;
            case Kind::LocalAxis: {
                glm::vec3 local = t.node->localPosition();
                local[t.axis] = v.x;
                t.node->localPosition(local);
                break;
            }
            case Kind::Scale:
                t.node->localScale(v);
                break;
            case Kind::Rotate:
                t.node->localRotation(end ? ToQuat(t.to)
                                          : SlerpShortest(ToQuat(t.from), ToQuat(t.to), p));
                break;
            case Kind::Punch:
                t.node->localScale(end ? from
                                       : from + to * PunchFactor(p, t.halfSwings, t.elasticity));
                break;
            case Kind::Color:
                t.colorSetter(end ? t.to : t.from + (t.to - t.from) * p);
                break;
            case Kind::Value:
                t.floatSetter(end ? t.to.x : t.from.x + (t.to.x - t.from.x) * p);
                break;
        }
    }

    // Punch progress runs on raw time so the swings keep their rhythm; the ease shapes the
    // value of every other kind.
    static float Progress(const Tween& t, float raw) {
        return t.kind == Kind::Punch ? raw : EaseValue(t.ease, raw);
    }

    // A tween is filled in its slot, so that nothing the size of a tween is built and moved.
    // The slot comes back at once if the tween lands inside the call.
    Tween& Begin(Kind kind) {
        const uint32_t index = Acquire();
        Tween& t = At(index);
        t.kind = kind;
        t.slot = index;
        t.observes = false;
        t.axis = 0;
        t.halfSwings = 0;
        t.elasticity = 0.0f;
        t.slots = nullptr;
        t.id = {};
        t.key = nullptr;
        t.node = nullptr;
        t.from = glm::vec4(0.0f);
        t.to = glm::vec4(0.0f);
        return t;
    }

    Tween& BeginNode(Kind kind, Transform& node) {
        Tween& t = Begin(kind);
        t.node = &node;
        t.key = &node;
        SetOwner(t, &node.gameObject());
        return t;
    }

    void Start(Tween& t, float duration, TweenSettings&& settings) {
        t.ease = settings.ease;
        if (!(duration > 0.0f)) {
            const bool alive = TargetAlive(t);
            if (alive) Apply(t, 1.0f, true);
            ResetCallables(t);
            freeSlots.push_back(t.slot);
            if (alive && settings.onComplete) settings.onComplete();
            return;
        }
        t.live = true;
        t.duration = duration;
        t.startTime = world.time().time();
        t.startFrame = world.frameCount();
        t.seq = nextSeq++;
        t.onComplete = std::move(settings.onComplete);
        t.observes = t.observes || t.onComplete || t.kind == Kind::Move;
        order.push_back(t.slot);
        ++liveCount;
        if (t.kind == Kind::LocalMove) EndMoveItSupersedes(t);
        if (t.observes) newestObserverSeq = t.seq;
    }

    // The newer move overwrites every step of the older one and, no shorter and started no
    // sooner, ends no sooner. Inside a pass the older may still have a step to show this
    // frame, after the callback that started the newer one, so it is left to run.
    void EndMoveItSupersedes(const Tween& newer) {
        const uint32_t older = latestMoves.Find(newer.node);
        latestMoves.Set(newer.node, newer.slot);
        if (older == kNoSlot || advancing) return;
        Tween& o = At(older);
        SS_ASSERT(o.live && o.kind == Kind::LocalMove && o.node == newer.node,
                  "the latest move of a node is a running move of that node");
        if (!o.observes && o.duration <= newer.duration && newestObserverSeq < o.seq) Release(o);
    }

    void Release(Tween& t) {
        if (t.kind == Kind::LocalMove) latestMoves.EraseIfSlot(t.node, t.slot);
        t.live = false;
        ResetCallables(t);
        t.node = nullptr;
        --liveCount;
        anyDead = true;
    }

    static void ResetCallables(Tween& t) {
        t.floatSetter.Reset();
        t.colorSetter.Reset();
        t.alive.Reset();
        t.onComplete.Reset();
    }

    void Advance() {
        if (world.time().deltaTime() <= 0.0f) return;
        advancing = true;
        const double now = world.time().time();
        const uint64_t frame = world.frameCount();
        const uint64_t firstStartedInPass = nextSeq;
        uint64_t newestLiveObserver = 0;
        const size_t count = order.size();  // tweens started by callbacks wait for next frame
        for (size_t i = 0; i < count; ++i) {
            Tween& t = At(order[i]);
            if (!t.live) continue;
            if (!TargetAlive(t)) {
                Release(t);
                continue;
            }
            // A tween started in this frame shows its start value until the next one.
            const double elapsed = t.startFrame == frame ? 0.0 : now - t.startTime;
            const bool end = elapsed + Time::kClockSlack >= static_cast<double>(t.duration);
            Apply(t, end ? 1.0f : Progress(t, static_cast<float>(elapsed) / t.duration), end);
            // A setter may have killed its own tween.
            if (!t.live) continue;
            if (!end) {
                if (t.observes) newestLiveObserver = t.seq;
                continue;
            }
            // The callback may start tweens that reuse this slot: take it out first.
            TweenCallback done = std::move(t.onComplete);
            Release(t);
            if (done) done();
        }
        // An observer started by a callback in this pass is newer than every one that ran.
        if (newestObserverSeq < firstStartedInPass) newestObserverSeq = newestLiveObserver;
        advancing = false;
        Compact();
    }

    void Compact() {
        if (!anyDead) return;
        anyDead = false;
        std::erase_if(order, [this](uint32_t index) {
            if (At(index).live) return false;
            freeSlots.push_back(index);
            return true;
        });
    }

    int Kill(const void* key) {
        int killed = 0;
        for (uint32_t index : order) {
            Tween& t = At(index);
            if (t.live && t.key == key) {
                Release(t);
                ++killed;
            }
        }
        // Outside a pass the slots can go back at once; inside one, Advance compacts.
        if (!advancing) Compact();
        return killed;
    }

    // `observes`: the setter or the target's liveness test is the game's code. The engine's
    // own material and image setters only write a colour.
    void StartColor(TweenTarget&& target, glm::vec4 from, glm::vec4 to, float duration,
                    ColorSetter&& setter, TweenSettings&& settings, bool observes) {
        if (!setter) return;
        Tween& t = Begin(Kind::Color);
        t.key = target.key;
        SetOwner(t, target.owner);
        t.alive = std::move(target.alive);
        t.from = from;
        t.to = to;
        t.colorSetter = std::move(setter);
        t.observes = observes;
        Start(t, duration, std::move(settings));
    }

    static void SetOwner(Tween& t, const Object* owner) {
        if (owner == nullptr) return;
        t.slots = owner->slots();
        t.id = owner->id();
    }

    void StartNode(Kind kind, Transform& node, glm::vec4 from, glm::vec4 to, float duration,
                   TweenSettings&& settings) {
        Tween& t = BeginNode(kind, node);
        t.from = from;
        t.to = to;
        Start(t, duration, std::move(settings));
    }

    void StartAxis(Transform& node, int axis, float to, float duration, TweenSettings&& settings) {
        Tween& t = BeginNode(Kind::LocalAxis, node);
        t.axis = static_cast<unsigned char>(axis);
        t.from.x = node.localPosition()[axis];
        t.to.x = to;
        Start(t, duration, std::move(settings));
    }

    World& world;
    std::vector<std::unique_ptr<Tween[]>> chunks;
    std::vector<uint32_t> freeSlots;
    std::vector<uint32_t> order;  // running tweens, in start order
    LatestMoves latestMoves;
    uint64_t nextSeq = 1;
    // The newest observer that may still run; none started after a move: nothing can see it.
    uint64_t newestObserverSeq = 0;
    int liveCount = 0;
    bool anyDead = false;
    bool advancing = false;
};

Tweens::Tweens(World& world) : impl_(std::make_unique<Impl>(world)) {}
Tweens::~Tweens() = default;

void Tweens::Move(Transform& node, glm::vec3 worldTo, float duration, TweenSettings settings) {
    impl_->StartNode(Kind::Move, node, glm::vec4(node.position(), 0.0f), glm::vec4(worldTo, 0.0f),
                     duration, std::move(settings));
}

void Tweens::LocalMove(Transform& node, glm::vec3 to, float duration, TweenSettings settings) {
    impl_->StartNode(Kind::LocalMove, node, glm::vec4(node.localPosition(), 0.0f),
                     glm::vec4(to, 0.0f), duration, std::move(settings));
}

void Tweens::LocalMoveX(Transform& node, float to, float duration, TweenSettings settings) {
    impl_->StartAxis(node, 0, to, duration, std::move(settings));
}
void Tweens::LocalMoveY(Transform& node, float to, float duration, TweenSettings settings) {
    impl_->StartAxis(node, 1, to, duration, std::move(settings));
}
void Tweens::LocalMoveZ(Transform& node, float to, float duration, TweenSettings settings) {
    impl_->StartAxis(node, 2, to, duration, std::move(settings));
}

void Tweens::Scale(Transform& node, glm::vec3 to, float duration, TweenSettings settings) {
    impl_->StartNode(Kind::Scale, node, glm::vec4(node.localScale(), 0.0f), glm::vec4(to, 0.0f),
                     duration, std::move(settings));
}

void Tweens::LocalRotate(Transform& node, glm::vec3 eulerTo, float duration,
                         TweenSettings settings) {
    impl_->StartNode(Kind::Rotate, node, FromQuat(node.localRotation()),
                     FromQuat(QuatFromEuler(eulerTo)), duration, std::move(settings));
}

void Tweens::PunchScale(Transform& node, glm::vec3 punch, float duration, int vibrato,
                        float elasticity, TweenSettings settings) {
    Impl::Tween& t = impl_->BeginNode(Kind::Punch, node);
    t.from = glm::vec4(node.localScale(), 0.0f);
    t.to = glm::vec4(punch, 0.0f);
    // Out and back at the least; more swings as the vibrato and the duration allow.
    const float swings =
        std::round(static_cast<float>(std::max(vibrato, 0)) * std::max(duration, 0.0f));
    t.halfSwings = std::max(2, static_cast<int>(swings));
    t.elasticity = std::clamp(elasticity, 0.0f, 1.0f);
    impl_->Start(t, duration, std::move(settings));
}

void Tweens::Color(TweenTarget target, glm::vec4 from, glm::vec4 to, float duration,
                   ColorSetter setter, TweenSettings settings) {
    impl_->StartColor(std::move(target), from, to, duration, std::move(setter), std::move(settings),
                      true);
}

void Tweens::Color(Material material, glm::vec4 to, float duration, TweenSettings settings) {
    TweenTarget target;
    target.key = material.identity();
    target.alive = [material] { return material.IsAlive(); };
    impl_->StartColor(
        std::move(target), material.color(), to, duration,
        [material](const glm::vec4& c) mutable { material.color(c); }, std::move(settings), false);
}

void Tweens::Fade(Material material, float alpha, float duration, TweenSettings settings) {
    TweenTarget target;
    target.key = material.identity();
    target.alive = [material] { return material.IsAlive(); };
    const glm::vec4 from = material.color();
    impl_->StartColor(
        std::move(target), from, glm::vec4(from.x, from.y, from.z, alpha), duration,
        [material](const glm::vec4& c) mutable { material.alpha(c.w); }, std::move(settings),
        false);
}

void Tweens::Color(Graphic& graphic, glm::vec4 to, float duration, TweenSettings settings) {
    TweenTarget target;
    target.key = &graphic;
    target.owner = &graphic;
    Graphic* g = &graphic;
    impl_->StartColor(
        std::move(target), graphic.color(), to, duration, [g](const glm::vec4& c) { g->color(c); },
        std::move(settings), false);
}

void Tweens::Fade(Graphic& graphic, float alpha, float duration, TweenSettings settings) {
    TweenTarget target;
    target.key = &graphic;
    target.owner = &graphic;
    Graphic* g = &graphic;
    const glm::vec4 from = graphic.color();
    impl_->StartColor(
        std::move(target), from, glm::vec4(from.x, from.y, from.z, alpha), duration,
        [g](const glm::vec4& c) {
            glm::vec4 colour = g->color();
            colour.w = c.w;
            g->color(colour);
        },
        std::move(settings), false);
}

void Tweens::Value(const Object* owner, float from, float to, float duration, FloatSetter setter,
                   TweenSettings settings) {
    if (!setter) return;
    Impl::Tween& t = impl_->Begin(Kind::Value);
    t.key = owner;
    Impl::SetOwner(t, owner);
    t.from.x = from;
    t.to.x = to;
    t.floatSetter = std::move(setter);
    t.observes = true;
    impl_->Start(t, duration, std::move(settings));
}

int Tweens::Kill(const Transform& node) {
    return impl_->Kill(&node);
}
int Tweens::Kill(const void* key) {
    return key == nullptr ? 0 : impl_->Kill(key);
}
int Tweens::runningCount() const {
    return impl_->liveCount;
}
void Tweens::Reserve(size_t count) {
    impl_->Reserve(count);
}
void Tweens::Advance() {
    impl_->Advance();
}

}  // namespace ss
