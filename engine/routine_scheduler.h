// Runs the timed routines of every component, in the order they were started.
#pragma once

#include <vector>

#include "platform/component.h"
#include "platform/routine.h"

namespace ss {

class RoutineScheduler {
public:
    RoutineScheduler() { entries_.reserve(256); }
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
    void Compact();

    std::vector<Entry> entries_;
    std::vector<Entry> started_;  // started while Run is resuming others
    uint64_t nextId_ = 0;
    bool running_ = false;
    bool anyStopped_ = false;
};

}  // namespace ss
