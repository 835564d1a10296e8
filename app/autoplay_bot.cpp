// The bot's eyes (screens, squad, track) and hands (taps and drags).
#include "app/autoplay_bot.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/render.h"
#include "platform/scene.h"

namespace ss::app {

namespace {

constexpr float kNothing = std::numeric_limits<float>::infinity();

// The squad as the shipped formation lays it out: points 1.1 m apart from 0.55 m off the
// centre line, five a side; a soldier is about a metre wide.
constexpr float kPointSpacing = 1.1f;
constexpr float kInnerPoint = 0.55f;
constexpr float kSoldierHalfWidth = 0.5f;
constexpr int kPointsPerSide = 5;
constexpr float kMiddleReach = kInnerPoint + kSoldierHalfWidth + 0.05f;
constexpr float kSidesInner = 3.3f;
constexpr float kSidesOuter = 5.5f;
// A soldier standing higher than this above the lowest one is on a stack.
constexpr float kStackedAbove = 0.9f;

constexpr float kLaneSpacing = 0.35f;
constexpr float kLookAhead = 24.0f;
constexpr float kRayHeights[] = {0.6f, 1.8f};

// A drag the game counts moves more than 3 pixels in the tick of a sample.
constexpr float kDragPixels = 8.0f;
// The game samples the drag every 3 ticks: a pulse of 3 moving ticks is exactly one step.
constexpr int kPulseMoving = 3;
// Then still until the moved ground soldiers have arrived (their moves take 0.1 s).
constexpr int kPulseLength = 3 + 7;
constexpr int kTapCooldown = 45;

}  // namespace

AutoplayBot::AutoplayBot(uint64_t seed) : random_(seed ^ 0x9E3779B97F4A7C15ull) {
    soldiers_.reserve(512);
    hits_.reserve(32);
    buttons_.reserve(16);
    for (int i = 0; i < kLanes; ++i)
        laneX_[i] = (static_cast<float>(i) - static_cast<float>(kLanes - 1) * 0.5f) * kLaneSpacing;
}

uint32_t AutoplayBot::NextRandom() {
    // splitmix64: the bot's own stream, so it never draws from the game's.
    uint64_t z = (random_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return static_cast<uint32_t>((z ^ (z >> 31)) >> 32);
}

void AutoplayBot::BeforeTick(World& world) {
    Input& input = world.input();
    if (releaseNext_) {
        input.QueuePointerUp(pointer_);
        releaseNext_ = false;
        held_ = false;
    }
    if (tapCooldown_ > 0) --tapCooldown_;

    const Screen screen = ReadScreen(world);
    if (screen != screen_) {
        screen_ = screen;
        screenTicks_ = 0;
        // A person needs a moment to see a new screen: 0.25 to 0.6 s.
        reaction_ = 15 + static_cast<int>(NextRandom() % 22);
        if (held_) {
            input.QueuePointerUp(pointer_);
            held_ = false;
        }
        if (screen_ == Screen::Running) StartRun();
    }
    ++screenTicks_;
    switch (screen_) {
        case Screen::Start:
            if (screenTicks_ >= reaction_ && tapCooldown_ == 0 && !held_)
                Tap(world, FreePoint(world, 0.55f));
            break;
        case Screen::Win:
        case Screen::Fail:
            if (screenTicks_ >= reaction_ && tapCooldown_ == 0 && !held_) PressOn(world, screen_);
            break;
        case Screen::Running:
            Steer(world);
            break;
        case Screen::None:
            break;
    }
}

// Nothing seen in the last run holds for the next: the carrier starts again from the start of
// a map (its jump back is no speed), the squad stands flat and no drag is under way.
void AutoplayBot::StartRun() {
    sawFront_ = false;
    speed_ = 0.0f;
    target_ = wanted_ = Shape::Flat;
    patience_ = pulse_ = dragDirection_ = 0;
}

AutoplayBot::Screen AutoplayBot::ReadScreen(World& world) {
    Screen seen = Screen::None;
    for (Canvas* canvas : world.Service<UiSystem>().canvases()) {
        const GameObject& object = canvas->gameObject();
        if (!object.activeInHierarchy()) continue;
        const std::string& name = object.name();
        if (name == "WinCanvas") return Screen::Win;
        if (name == "FailCanvas") return Screen::Fail;
        if (name == "StartCanvas") seen = Screen::Start;
        if (name == "SliderCanvas" && seen == Screen::None) seen = Screen::Running;
    }
    return seen;
}

void AutoplayBot::Tap(World& world, glm::vec2 at) {
    pointer_ = at;
    world.input().QueuePointerDown(at);
    held_ = true;
    releaseNext_ = true;
    tapCooldown_ = kTapCooldown;
}

void AutoplayBot::PressOn(World& world, Screen screen) {
    const char* name = screen == Screen::Win ? "WinCanvas" : "FailCanvas";
    for (Canvas* canvas : world.Service<UiSystem>().canvases()) {
        if (canvas->gameObject().name() != name) continue;
        buttons_.clear();
        canvas->gameObject().GetComponentsInChildren<Button>(buttons_);
        for (Button* button : buttons_) {
            const RectTransform* rect = button->gameObject().GetComponent<RectTransform>();
            if (!button->interactable() || !button->enabled() || rect == nullptr) continue;
            glm::vec3 corners[4];
            rect->GetWorldCorners(corners);
            Tap(world, glm::vec2((corners[0] + corners[2]) * 0.5f));
            return;
        }
    }
}

// A point on the screen's centre line, near the given height, that no control covers: a tap
// there lands on the track (or the start screen's tap area), not on a button or the slider.
glm::vec2 AutoplayBot::FreePoint(World& world, float heightFraction) {
    const glm::vec2 screen(world.Service<Graphics>().screenSize());
    constexpr float kOffsets[] = {0.0f, -0.08f, 0.08f, -0.16f, 0.16f, -0.24f, 0.24f};
    for (const float offset : kOffsets) {
        const glm::vec2 at(screen.x * 0.5f, screen.y * (heightFraction + offset));
        world.Service<UiSystem>().RaycastAll(at, hits_);
        const bool onControl = std::any_of(hits_.begin(), hits_.end(), [](const UiHit& hit) {
            return hit.gameObject != nullptr &&
                   hit.gameObject->GetComponentInParent<Selectable>() != nullptr;
        });
        if (!onControl) return at;
    }
    return {screen.x * 0.5f, screen.y * heightFraction};
}

bool AutoplayBot::SeeSquad(World& world) {
    soldiers_.clear();
    world.FindAllWithTag("Solider", soldiers_);
    if (soldiers_.empty()) return false;
    // A freed hostage's soldier already has its place in the formation, hidden while the
    // hostage walks in: a player sees the hostage coming and steers for the squad it makes.
    const Transform* carrier = soldiers_.front()->transform().parent();
    if (carrier != nullptr) {
        for (Transform* child : carrier->children()) {
            GameObject& object = child->gameObject();
            if (!object.activeSelf() && object.CompareTag("Solider")) soldiers_.push_back(&object);
        }
    }
    float minX = kNothing, maxX = -kNothing, meanZ = 0.0f;
    groundY_ = kNothing;
    for (const GameObject* soldier : soldiers_) {
        const glm::vec3 p = soldier->transform().position();
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        groundY_ = std::min(groundY_, p.y);
        meanZ += p.z;
    }
    meanZ /= static_cast<float>(soldiers_.size());
    // The formation is laid out about the carrier: a squad that lost the soldiers of one
    // side still has its middle there, not between the soldiers left.
    centreX_ = carrier != nullptr ? carrier->position().x : (minX + maxX) * 0.5f;
    if (const GameObject* end = world.FindWithTag("EndPoint"))
        forward_ = end->transform().position().z >= meanZ ? 1.0f : -1.0f;
    float front = -kNothing, rear = kNothing;
    for (const GameObject* soldier : soldiers_) {
        const float along = soldier->transform().position().z * forward_;
        front = std::max(front, along);
        rear = std::min(rear, along);
    }
    frontZ_ = front * forward_;
    rearZ_ = rear * forward_;
    if (sawFront_) {
        const float perTick = std::abs(frontZ_ - lastFrontZ_);
        speed_ = speed_ * 0.9f + perTick * 60.0f * 0.1f;
    }
    lastFrontZ_ = frontZ_;
    sawFront_ = true;
    // Far enough to finish a reshape of several steps before the squad gets there.
    dodgeDistance_ = std::max(5.0f, speed_ * 1.1f + 2.0f);
    // Nearer than one reshaping step takes (a drag sample and the 0.1 s move).
    commitDistance_ = std::max(1.5f, speed_ * 0.3f + 1.0f);
    return true;
}

void AutoplayBot::LookAhead(World& world) {
    Physics* physics = world.TryService<Physics>();
    const float depth = (frontZ_ - rearZ_) * forward_;
    // Rays start a metre behind the last row, so what stands beside the squad is seen too;
    // distances are then counted from the front row (negative: beside the squad).
    const float back = 1.0f;
    const glm::vec3 along(0.0f, 0.0f, forward_);
    for (int i = 0; i < kLanes; ++i) {
        blocker_[i] = kNothing;
        goodie_[i] = kNothing;
        if (physics == nullptr) continue;
        const float x = centreX_ + laneX_[i];
        for (const float height : kRayHeights) {
            const glm::vec3 origin(x, groundY_ + height, rearZ_ - forward_ * back);
            RaycastHit hit;
            if (physics->Raycast(origin, along, kLookAhead, kTrackMask, hit, QueryTriggers::Ignore))
                blocker_[i] = std::min(blocker_[i], hit.distance - back - depth);
        }
        const glm::vec3 origin(x, groundY_ + 1.0f, rearZ_ - forward_ * back);
        RaycastHit hit;
        const LayerMask notSquadOrUi = ~(LayerBit(9) | LayerBit(5));
        if (physics->Raycast(origin, along, kLookAhead, notSquadOrUi, hit,
                             QueryTriggers::Collide) &&
            hit.collider->isTrigger() && !hit.collider->CompareTag("EndPoint"))
            goodie_[i] = hit.distance - back - depth;
    }
}

float AutoplayBot::Cost(Shape shape) const {
    const int perSide = std::clamp(static_cast<int>(soldiers_.size() + 1) / 2, 1, kPointsPerSide);
    const float flatReach =
        kInnerPoint + kPointSpacing * static_cast<float>(perSide - 1) + kSoldierHalfWidth;
    float cost = 0.0f;
    for (int i = 0; i < kLanes; ++i) {
        const float off = std::abs(laneX_[i]);
        bool inShape = false;
        switch (shape) {
            case Shape::Flat:
                inShape = off <= flatReach;
                break;
            case Shape::Middle:
                inShape = off <= kMiddleReach;
                break;
            case Shape::Sides:
                inShape = off >= kSidesInner - kSoldierHalfWidth && off <= kSidesOuter;
                break;
        }
        if (!inShape) continue;
        const float blocker = blocker_[i];
        if (blocker < commitDistance_) {
            // Beside the squad or too near to reshape away from: a shape that moves a soldier
            // there is never worth what lies further on.
            cost += 100.0f;
        } else if (blocker < dodgeDistance_) {
            cost += 2.0f - blocker / dodgeDistance_;  // nearer weighs more
        } else if (blocker < dodgeDistance_ * 2.5f) {
            cost -= 0.1f;  // in the lanes the guns fire along: it gets shot on the way
        }
        if (goodie_[i] < dodgeDistance_ * 1.3f && goodie_[i] > -1.0f) cost -= 0.4f;
    }
    return cost;
}

AutoplayBot::Shape AutoplayBot::ChooseShape() const {
    // The shape held now wins ties, then flat, then middle, then sides.
    Shape best = target_;
    float bestCost = Cost(target_) - 0.05f;
    for (const Shape shape : {Shape::Flat, Shape::Middle, Shape::Sides}) {
        const float cost = Cost(shape);
        if (cost < bestCost) {
            best = shape;
            bestCost = cost;
        }
    }
    return best;
}

// Whether a soldier stands in a lane where something is near enough to hit it.
bool AutoplayBot::SquadInDanger() const {
    for (const GameObject* soldier : soldiers_) {
        const float x = soldier->transform().position().x - centreX_;
        for (int i = 0; i < kLanes; ++i) {
            if (blocker_[i] < dodgeDistance_ &&
                std::abs(laneX_[i] - x) <= kSoldierHalfWidth + kLaneSpacing * 0.5f)
                return true;
        }
    }
    return false;
}

int AutoplayBot::DragDirection(Shape shape) const {
    bool sideStacked = false, middleStacked = false;
    float innermostGround = kNothing, outermostGround = 0.0f;
    for (const GameObject* soldier : soldiers_) {
        const glm::vec3 p = soldier->transform().position();
        const float off = std::abs(p.x - centreX_);
        if (p.y > groundY_ + kStackedAbove) {
            (off > 2.0f ? sideStacked : middleStacked) = true;
        } else {
            innermostGround = std::min(innermostGround, off);
            outermostGround = std::max(outermostGround, off);
        }
    }
    // Toward middle or sides only as far as needed: once no soldier stands in the way of
    // what is near, the squad stays as it is (a pillar at the edge may want the rows half
    // way out).
    const bool danger = SquadInDanger();
    switch (shape) {
        case Shape::Middle:
            // A right drag takes the outer stacks down first, then heaps to the middle.
            if (sideStacked) return 1;
            return danger && outermostGround > kMiddleReach - kSoldierHalfWidth ? 1 : 0;
        case Shape::Sides:
            if (middleStacked) return -1;
            return danger && innermostGround < kSidesOuter - kSoldierHalfWidth - 0.1f ? -1 : 0;
        case Shape::Flat:
            if (sideStacked) return 1;
            if (middleStacked) return -1;
            // Rows pushed out to the edges come back in with right drags.
            return innermostGround > kInnerPoint + kPointSpacing * 0.5f ? 1 : 0;
    }
    return 0;
}

void AutoplayBot::Drag(World& world, int direction) {
    Input& input = world.input();
    const glm::vec2 screen(world.Service<Graphics>().screenSize());
    if (!held_) {
        if (direction == 0) return;
        pointer_ = FreePoint(world, 0.35f);
        input.QueuePointerDown(pointer_);
        held_ = true;
        return;
    }
    if (direction == 0) return;
    pointer_.x += kDragPixels * static_cast<float>(direction);
    if (pointer_.x < screen.x * 0.15f || pointer_.x > screen.x * 0.85f) {
        // Out of room: lift the finger and put it down in the middle again next tick.
        input.QueuePointerUp(pointer_);
        held_ = false;
        return;
    }
    input.QueuePointerMove(pointer_);
}

void AutoplayBot::Steer(World& world) {
    if (!SeeSquad(world)) {
        if (held_) {
            world.input().QueuePointerUp(pointer_);
            held_ = false;
        }
        return;
    }
    LookAhead(world);
    const Shape choice = ChooseShape();
    if (choice != wanted_) {
        wanted_ = choice;
        // Reaction time: 2 to 9 ticks before the hand follows the eyes.
        patience_ = 2 + static_cast<int>(NextRandom() % 8);
    }
    if (patience_ > 0 && --patience_ == 0) target_ = wanted_;
    if (wanted_ == target_) patience_ = 0;

    const int direction = DragDirection(target_);
    if (direction != dragDirection_) pulse_ = 0;
    dragDirection_ = direction;
    if (direction != 0) {
        // One step at a time and then a look, once the moved soldiers have arrived: toward
        // flat one step too many stacks again, toward the sides it walks into a pillar.
        const bool moving = pulse_ < kPulseMoving;
        pulse_ = (pulse_ + 1) % kPulseLength;
        Drag(world, moving ? direction : 0);
        return;
    }
    Drag(world, 0);
}

}  // namespace ss::app
