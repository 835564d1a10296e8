// Runs the timed routines of every component, in the order they were started.
#pragma once

#include <vector>

#include "platform/component.h"
#include "platform/routine.h"

namespace ss {

// Recycles coroutine frames by size class (multiples of 64 bytes up to 2 KiB). Owned by
// the scheduler and outliving every frame it hands out, since the scheduler destroys its
// routines before its members go.
class RoutineFramePool {
public:
    RoutineFramePool() = default;
    RoutineFramePool(const RoutineFramePool&) = delete;
    RoutineFramePool& operator=(const RoutineFramePool&) = delete;
    ~RoutineFramePool();

    void* Take(std::size_t bytes);
    void Give(void* block, std::size_t bytes) noexcept;

private:
    static constexpr std::size_t kGranule = 64;
    static constexpr std::size_t kClasses = 32;
    struct FreeBlock {
        FreeBlock* next;
    };
    FreeBlock* free_[kClasses] = {};
};

class RoutineScheduler {
public:
    RoutineScheduler() { entries_.reserve(256); }
    RoutineFramePool& framePool() { return framePool_; }
    ~RoutineScheduler();

    RoutineId Start(Component& owner, Routine routine, double now, uint64_t frame);
    void Stop(RoutineId id);
    void StopAllOf(const Component& owner);
    void StopAllOfObject(const GameObject& object);
    void StopAll();
    // Resumes every routine whose wait is over. Routines started meanwhile wait for the
    // next frame.
    void Run(double now, uint64_t frame);
    size_t runningCount() const;

private:
    struct Entry {
        Routine::Handle handle;
        RoutineId id;
        Ref<Component> owner;
        const GameObject* object;
        double resumeAt;
        uint64_t startFrame;  // never resumed in the frame that suspended it
        bool stopped;
    };
    // Resumes one entry; false when it has finished.
    bool Resume(Entry& entry, double now, uint64_t frame);
    void Schedule(Entry& entry, double now, uint64_t frame);
    // Marks every running or just-started entry that matches; frames go after the pass.
    template <class Match>
    void StopWhere(Match match);
    void Compact();

    RoutineFramePool framePool_;  // first member: destroyed after every frame it served
    std::vector<Entry> entries_;
    std::vector<Entry> started_;  // started while Run is resuming others
    uint64_t nextId_ = 0;
    bool running_ = false;
    bool anyStopped_ = false;
};

}  // namespace ss
