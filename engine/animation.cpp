// Animator state machines and the procedural body poses the front end draws.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include <glm/gtc/constants.hpp>

#include "platform/animation.h"
#include "platform/world.h"

namespace ss {

namespace {

// A new pose needs a row here to have a name, and the array's size grows with it.
constexpr std::array<EnumName, 4> kPoseNames{{
    {"idle", static_cast<int>(AnimPose::Idle)},
    {"run", static_cast<int>(AnimPose::Run)},
    {"die", static_cast<int>(AnimPose::Die)},
    {"saved", static_cast<int>(AnimPose::Saved)},
}};

// currentState returns a reference, so the answer for "no state" has to outlive the call.
const std::string kNoState;

// sin(seconds * kTwoPi * f) runs through f full cycles a second.
constexpr float kTwoPi = glm::two_pi<float>();

}  // namespace

std::span<const EnumName> EnumNamesOf(AnimPose) {
    return kPoseNames;
}

// Depends on nothing but its arguments, so the same pose and time give the same body. Parts a case
// does not set keep BodyPose's defaults.
BodyPose EvaluatePose(AnimPose pose, float seconds) {
    BodyPose p;
    switch (pose) {
        case AnimPose::Idle: {
            // A slow breath: a slight lift and the arms hanging a little forward.
            const float breath = std::sin(seconds * kTwoPi * 0.5f);
            p.lift = 0.01f * breath;
            // Swings between 2 and 6 over a two-second cycle: at 0.5 s breath is 1 and the arms
            // are at 6, at 1.5 s it is -1 and they are at 2.
            p.leftArm = p.rightArm = 4.0f + 2.0f * breath;
            break;
        }
        case AnimPose::Run: {
            // Two strides a second; arms against the legs, the body bobbing twice a stride.
            const float stride = std::sin(seconds * kTwoPi * 2.0f);
            // At 0.125 s stride is 1: left leg 35, right leg -35, left arm -30, right arm 30.
            p.leftLeg = 35.0f * stride;
            p.rightLeg = -35.0f * stride;
            p.leftArm = -30.0f * stride;
            p.rightArm = 30.0f * stride;
            p.lift = 0.05f * std::fabs(std::sin(seconds * kTwoPi * 2.0f));
            p.pitch = 8.0f;
            break;
        }
        case AnimPose::Die: {
            // Falls onto the back in 0.4 s, ease-in like a topple, then lies still.
            constexpr float kFall = 0.4f;
            // The clamp holds the last pose once the fall is over. At 0.2 s t is 0.5, so the pitch
            // is -22.5, a quarter of the way, while the arms are halfway at -20.
            const float t = std::clamp(seconds / kFall, 0.0f, 1.0f);
            p.pitch = -90.0f * t * t;
            p.leftArm = p.rightArm = -40.0f * t;
            p.leftLeg = 10.0f * t;
            p.rightLeg = -10.0f * t;
            break;
        }
        case AnimPose::Saved: {
            // Cheering: arms up and waving, hopping three times a second.
            const float wave = std::sin(seconds * kTwoPi * 3.0f);
            // Stays between 130 and 170, so the arms never come down while waving.
            p.armsRaise = 150.0f + 20.0f * wave;
            p.lift = 0.12f * std::fabs(wave);
            break;
        }
    }
    return p;
}

// ---- the state machine -----------------------------------------------------------------

int Animator::FindState(std::string_view name) const {
    for (size_t i = 0; i < states_.size(); ++i) {
        if (states_[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

int Animator::FindParameter(std::string_view name) const {
    for (size_t i = 0; i < parameters_.size(); ++i) {
        if (parameters_[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

void Animator::Enter(int state) {
    current_ = state;
    stateTime_ = 0.0f;
}

// Takes the first transition that fits, so their order in the list is their priority. The
// parameter is left as it is: with A to B and B to C both fitting, the second step waits for the
// next call.
void Animator::FollowTransitions() {
    // One step per call keeps a cycle of transitions from spinning.
    const std::string& here = currentState();
    for (const AnimatorTransition& t : transitions_) {
        // An empty "from" matches whatever state is current.
        if (!t.from.empty() && t.from != here) continue;
        // Without this a transition from any state would enter its own target again on each call
        // and hold stateTime_ at zero.
        if (t.to == here) continue;
        const int parameter = FindParameter(t.parameter);
        if (parameter < 0 || (values_[static_cast<size_t>(parameter)] != 0) != t.value) continue;
        const int target = FindState(t.to);
        if (target < 0) continue;
        Enter(target);
        return;
    }
}

// A change can switch the state at once, within this call. An unknown name warns once per
// Animator, since callers may set it every frame.
void Animator::SetBool(std::string_view name, bool value) {
    const int parameter = FindParameter(name);
    if (parameter < 0) {
        if (!warned_) {
            warned_ = true;
            log().Warning("Animator on \"" + gameObject().name() + "\": no parameter \"" +
                          std::string(name) + "\"");
        }
        return;
    }
    // Before OnEnable has run the values may not be sized yet. Entries added here start at 0, not
    // at the parameter's default, and OnEnable later overwrites them all.
    if (values_.size() != parameters_.size()) values_.resize(parameters_.size());
    char& stored = values_[static_cast<size_t>(parameter)];
    // Set to what it holds, nothing changed: the frame's own step follows the transitions.
    if (stored == (value ? 1 : 0)) return;
    stored = value ? 1 : 0;
    FollowTransitions();
}

bool Animator::GetBool(std::string_view name) const {
    const int parameter = FindParameter(name);
    return parameter >= 0 && static_cast<size_t>(parameter) < values_.size() &&
           values_[static_cast<size_t>(parameter)] != 0;
}

// Enters the state even when it is already current, which restarts its time. Transitions are not
// followed here; the next Update does that.
void Animator::Play(std::string_view state) {
    const int target = FindState(state);
    if (target < 0) {
        log().Warning("Animator on \"" + gameObject().name() + "\": no state \"" +
                      std::string(state) + "\"");
        return;
    }
    Enter(target);
}

const std::string& Animator::currentState() const {
    return current_ >= 0 && static_cast<size_t>(current_) < states_.size()
               ? states_[static_cast<size_t>(current_)].name
               : kNoState;
}

AnimPose Animator::pose() const {
    return current_ >= 0 && static_cast<size_t>(current_) < states_.size()
               ? states_[static_cast<size_t>(current_)].pose
               : AnimPose::Idle;
}

// Each enabling starts over: parameters return to their defaults and the first state in the list
// is entered, or -1 when there are none.
void Animator::OnEnable() {
    values_.resize(parameters_.size());
    for (size_t i = 0; i < parameters_.size(); ++i)
        values_[i] = parameters_[i].defaultValue ? 1 : 0;
    Enter(states_.empty() ? -1 : 0);
}

void Animator::Update() {
    if (current_ < 0 || static_cast<size_t>(current_) >= states_.size()) return;
    // Time moves before the transitions are followed, so a state entered in this frame starts at
    // exactly 0.
    stateTime_ += time().deltaTime() * states_[static_cast<size_t>(current_)].speed;
    FollowTransitions();
}

// These strings are the member names in the content files and in the dump, so renaming one breaks
// existing scenes. The current state and parameter values are not visited.
void Animator::VisitFields(FieldVisitor& v) {
    v("states", states_);
    v("parameters", parameters_);
    v("transitions", transitions_);
}

}  // namespace ss
