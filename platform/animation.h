// Animation state machines and the procedural poses that stand in for skeletal clips.
//
// An Animator is a designer-made state machine: named states, bool parameters, and
// transitions "from state A (or any state) to B when parameter P is V". Game code sets
// parameters and plays states by name; the machine follows its transitions at once when
// a parameter changes and every frame after that. Each state shows one procedural pose
// (idle, run, die, saved); the front end reads currentPose() to bend the body of the
// SkinnedMeshRenderer on the same object or below it.
//
// Like the engine this game was made for, enabling the animator (object activation
// included) starts it over: first state, parameters at their defaults.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fields.h"
#include "platform/scene.h"

namespace ss {

enum class AnimPose { Idle, Run, Die, Saved };
std::span<const EnumName> EnumNamesOf(AnimPose);  // "idle", "run", "die", "saved"

struct AnimatorState {
    std::string name;
    AnimPose pose = AnimPose::Idle;
    float speed = 1.0f;  // pose time per second of game time

    void VisitFields(FieldVisitor& v) {
        v("name", name);
        v("pose", pose);
        v("speed", speed);
    }
};

struct AnimatorParameter {
    std::string name;
    bool defaultValue = false;

    void VisitFields(FieldVisitor& v) {
        v("name", name);
        v("default", defaultValue);
    }
};

struct AnimatorTransition {
    std::string from;  // "" : from any state
    std::string to;
    std::string parameter;
    bool value = true;

    void VisitFields(FieldVisitor& v) {
        v("from", from);
        v("to", to);
        v("parameter", parameter);
        v("value", value);
    }
};

// A body pose: angles in degrees about the body's X axis unless said otherwise.
struct BodyPose {
    float lift = 0.0f;     // metres the body is raised (running bob, a cheer's hop)
    float pitch = 0.0f;    // whole body; +90 lies face down, -90 on the back
    float leftLeg = 0.0f;  // + swings forward
    float rightLeg = 0.0f;
    float leftArm = 0.0f;  // + swings forward
    float rightArm = 0.0f;
    float armsRaise = 0.0f;  // both arms raised sideways about Z; 180 straight up
};

// The pose of a kind at a time into it: run and idle loop, die falls over in 0.4 s and
// stays down, saved cheers (arms up, hopping).
BodyPose EvaluatePose(AnimPose pose, float seconds);

class Animator final : public Component {
public:
    // Unknown names are warned about (once per animator) and change nothing.
    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name) const;  // false when unknown
    // Switches to the state at once, from its start; an unknown state is warned about.
    void Play(std::string_view state);

    const std::string& currentState() const;  // "" when the machine has no states
    bool IsInState(std::string_view state) const { return currentState() == state; }
    float stateTime() const { return stateTime_; }  // pose seconds since entering it
    AnimPose pose() const;
    BodyPose currentPose() const { return EvaluatePose(pose(), stateTime_); }

    // Designer data (the first state is where the machine starts).
    std::vector<AnimatorState>& states() { return states_; }
    std::vector<AnimatorParameter>& parameters() { return parameters_; }
    std::vector<AnimatorTransition>& transitions() { return transitions_; }

    void VisitFields(FieldVisitor& v) override;

protected:
    void OnEnable() override;
    void Update() override;

private:
    int FindState(std::string_view name) const;
    int FindParameter(std::string_view name) const;
    void Enter(int state);
    void FollowTransitions();

    std::vector<AnimatorState> states_;
    std::vector<AnimatorParameter> parameters_;
    std::vector<AnimatorTransition> transitions_;

    std::vector<char> values_;  // parameter values, parallel to parameters_
    int current_ = -1;
    float stateTime_ = 0.0f;
    bool warned_ = false;
};

}  // namespace ss
