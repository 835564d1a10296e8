// The autoplay bot: a player that uses nothing a player does not have. It reads the screen
// (which of the start, slider, win and fail screens is up, where their buttons are) and
// the track ahead of the squad (ray casts along the track, as far as it can see), and it
// acts only by queueing pointer presses, moves and releases, before each tick, through the
// same input the window feeds. It sees the game through platform/ headers only.
//
// On the track it picks one of three shapes and drags toward it:
//   flat    the squad as set up: wide, every gun in its own lane (the default, and best for
//           shooting what comes and passing gates at the sides);
//   middle  stacked on the centre line (drag right): through a wall with a middle gap;
//   sides   stacked at the outer edges (drag left): past blocks in the middle.
// What is ahead decides: solid things on the hittable layers (enemies, obstacles) near
// enough to hit the squad before it could reshape count against a shape whose lanes they
// stand in; triggers (gates, pickups) in its lanes count for it. Toward middle or sides it
// drags one step at a time, looks, and stops as soon as no soldier stands in the way of
// what is near. A seeded reaction delay makes runs with different seeds play a little
// differently, as people do.
#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "platform/physics.h"
#include "platform/ui.h"
#include "platform/world.h"

namespace ss::app {

class AutoplayBot {
public:
    enum class Shape { Flat, Middle, Sides };

    explicit AutoplayBot(uint64_t seed);

    // Looks at the world as the last tick left it and queues this tick's pointer events.
    void BeforeTick(World& world);

    Shape target() const { return target_; }

    // Layers bullets hit: what stands on the track (enemies, hostages, obstacles).
    static constexpr LayerMask kTrackMask = LayerBit(10) | LayerBit(11) | LayerBit(12);

private:
    enum class Screen { None, Start, Running, Win, Fail };
    static constexpr int kLanes = 45;

    Screen ReadScreen(World& world);
    void StartRun();
    void Tap(World& world, glm::vec2 at);
    void PressOn(World& world, Screen screen);
    void Steer(World& world);
    bool SeeSquad(World& world);
    void LookAhead(World& world);
    Shape ChooseShape() const;
    float Cost(Shape shape) const;
    bool SquadInDanger() const;
    int DragDirection(Shape shape) const;  // +1 right, -1 left, 0 there
    void Drag(World& world, int direction);
    glm::vec2 FreePoint(World& world, float heightFraction);
    uint32_t NextRandom();

    uint64_t random_;
    Screen screen_ = Screen::None;
    int screenTicks_ = 0;  // ticks the current screen has been up
    int reaction_ = 0;     // ticks this screen waits before the bot acts on it
    int tapCooldown_ = 0;
    bool releaseNext_ = false;
    glm::vec2 pointer_{0.0f};
    bool held_ = false;

    // The squad as seen this tick.
    std::vector<GameObject*> soldiers_;
    float centreX_ = 0.0f, groundY_ = 0.0f, rearZ_ = 0.0f, frontZ_ = 0.0f, forward_ = -1.0f;
    float speed_ = 0.0f, lastFrontZ_ = 0.0f;
    bool sawFront_ = false;
    float dodgeDistance_ = 8.0f;
    float commitDistance_ = 1.5f;
    // The track ahead, lane by lane across it: the nearest solid thing and trigger.
    float laneX_[kLanes] = {};
    float blocker_[kLanes] = {};
    float goodie_[kLanes] = {};

    Shape target_ = Shape::Flat;
    Shape wanted_ = Shape::Flat;
    int patience_ = 0;  // ticks before a new wish becomes the target (reaction time)
    int pulse_ = 0;     // flat: ticks of the current drag pulse, then a pause to settle
    int dragDirection_ = 0;

    std::vector<UiHit> hits_;
    std::vector<Button*> buttons_;
};

}  // namespace ss::app
