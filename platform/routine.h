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
//
// The frames of member-function routines come from their world's frame pool, so a
// component that starts a routine every frame allocates nothing once the pool is warm.
#pragma once

#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <type_traits>
#include <utility>

namespace ss {

class Object;
class RoutineFramePool;

// The pool of the world an object lives in.
RoutineFramePool* FramePoolOf(const Object& object);
// Coroutine frame storage: from the pool when there is one, else from the heap.
void* AllocateRoutineFrame(std::size_t size, RoutineFramePool* pool);
void FreeRoutineFrame(void* frame, std::size_t size) noexcept;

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

        // A member routine's first argument is its object: use that object's world pool.
        template <class Self, class... Args>
        requires std::is_base_of_v<Object, std::remove_cvref_t<Self>>
        static void* operator new(std::size_t size, Self& self, Args&...) {
            return AllocateRoutineFrame(size, FramePoolOf(self));
        }
        template <class... Args>
        static void* operator new(std::size_t size, Args&...) {
            return AllocateRoutineFrame(size, nullptr);
        }
        static void operator delete(void* frame, std::size_t size) noexcept {
            FreeRoutineFrame(frame, size);
        }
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
    explicit WaitForSeconds(float s) noexcept : seconds(s) {}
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
