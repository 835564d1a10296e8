// Timed routines: C++20 coroutines run by a component.
//
//     Routine LevelManager::MoveToWinWall() {
//         co_await WaitForSeconds(0.5f);
//         ...
//     }
//     StartRoutine(MoveToWinWall());
//
// A started routine runs at once up to its first wait. A seconds-wait counts scaled game
// time and resumes in the first frame whose clock reaches it (a zero wait: the next frame);
// WaitForNextFrame resumes in the next frame. Routines are frozen while the time scale is 0
// and end, without resuming, when their owner's object is deactivated or destroyed, so a
// member-function routine may use `this` freely.
#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <utility>

namespace ss {

struct RoutineWait {
    float seconds = 0.0f;
    bool nextFrame = false;
};

class Routine {
public:
    struct promise_type {
        RoutineWait wait;
        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { std::terminate(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            Reset();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Reset(); }

    // Hands the coroutine to the scheduler, which destroys it when it ends or is stopped.
    Handle Release() { return std::exchange(handle_, {}); }

private:
    explicit Routine(Handle h) : handle_(h) {}
    void Reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

struct WaitForSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept { h.promise().wait = {seconds, false}; }
    void await_resume() const noexcept {}
};

struct WaitForNextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept { h.promise().wait = {0.0f, true}; }
    void await_resume() const noexcept {}
};

// Names one started routine, to stop it early. Zero is "no routine".
struct RoutineId {
    uint64_t value = 0;
    explicit operator bool() const { return value != 0; }
    bool operator==(const RoutineId&) const = default;
};

}  // namespace ss
