// Timed routine scheduling. Stopping only marks an entry: a routine may stop itself (by
// deactivating its own object) while it runs, so frames are destroyed after the pass.
#include "engine/routine_scheduler.h"

#include <new>

#include "platform/world.h"

namespace ss {

// ---- frame storage ---------------------------------------------------------------------

namespace {
// Each frame is preceded by the pool it came from (null: the heap), keeping 16-byte
// alignment for the frame itself.
constexpr std::size_t kFrameHeader = 16;
}  // namespace

// Runs coroutines on behalf of components and recycles the memory of their frames. Start resumes a
// routine up to its first wait and files an entry, Run resumes the entries that are due, and the
// stop calls set a flag that Compact later turns into destroyed frames. While Run is looping, new
// entries go to started_, so entries_ cannot reallocate under the reference Run is holding. Each
// frame carries its pool's address in a header, which lets it be freed without knowing the
// scheduler.
RoutineFramePool* FramePoolOf(const Object& object) {
    return &object.world().routines().framePool();
}

// The extra bytes hold the pool pointer, and the caller gets the address just past them. A frame
// of 100 bytes asks the pool for 116, which falls in its 128-byte class.
void* AllocateRoutineFrame(std::size_t size, RoutineFramePool* pool) {
    const std::size_t bytes = size + kFrameHeader;
    void* block = pool != nullptr ? pool->Take(bytes) : ::operator new(bytes);
    *static_cast<RoutineFramePool**>(block) = pool;
    return static_cast<char*>(block) + kFrameHeader;
}

// The size must be the one given at allocation, because the pool picks the free list from it.
void FreeRoutineFrame(void* frame, std::size_t size) noexcept {
    void* block = static_cast<char*>(frame) - kFrameHeader;
    RoutineFramePool* pool = *static_cast<RoutineFramePool**>(block);
    if (pool != nullptr) {
        pool->Give(block, size + kFrameHeader);
    } else {
        ::operator delete(block);
    }
}

void* RoutineFramePool::Take(std::size_t bytes) {
    // Rounds up to whole granules and counts from zero: 64 bytes give index 0, 65 give 1 and 2048
    // give 31. At 2049 the index is 32, past the last class, so the request goes straight to the
    // heap. Give must use the same formula.
    const std::size_t index = (bytes + kGranule - 1) / kGranule - 1;
    if (index >= kClasses) return ::operator new(bytes);
    if (FreeBlock* block = free_[index]) {
        free_[index] = block->next;
        return block;
    }
    // Allocates the full size of the class, not just the bytes asked for, so the block can later
    // serve any request of that class.
    return ::operator new((index + 1) * kGranule);
}

void RoutineFramePool::Give(void* block, std::size_t bytes) noexcept {
    const std::size_t index = (bytes + kGranule - 1) / kGranule - 1;
    if (index >= kClasses) {
        ::operator delete(block);
        return;
    }
    // The link is written into the freed block itself, so the free list needs no memory of its
    // own.
    auto* freeBlock = static_cast<FreeBlock*>(block);
    freeBlock->next = free_[index];
    free_[index] = freeBlock;
}

RoutineFramePool::~RoutineFramePool() {
    for (FreeBlock*& head : free_) {
        while (head != nullptr) {
            // The link lives inside the block, so it has to be read before the block is deleted.
            FreeBlock* next = head->next;
            ::operator delete(head);
            head = next;
        }
    }
}

// ---- scheduling ------------------------------------------------------------------------

RoutineScheduler::~RoutineScheduler() {
    for (auto* list : {&entries_, &started_}) {
        for (Entry& e : *list) e.handle.destroy();
    }
}

RoutineId RoutineScheduler::Start(Component& owner, Routine routine, double now, uint64_t frame) {
    Routine::Handle handle = routine.Release();
    if (!handle) return {};
    const RoutineId id{++nextId_};
    // The first stretch runs inside the caller's own call. A routine that finishes there, or whose
    // object is inactive afterwards, is destroyed without an entry; its id is still returned but
    // matches nothing in later stops.
    handle.resume();
    if (handle.done() || !owner.gameObject().activeInHierarchy()) {
        handle.destroy();
        return id;
    }
    Entry entry{handle, id, Ref<Component>(&owner), &owner.gameObject(), 0.0, 0, false};
    Schedule(entry, now, frame);
    (running_ ? started_ : entries_).push_back(entry);
    return id;
}

void RoutineScheduler::Schedule(Entry& entry, double now, uint64_t frame) {
    const RoutineWait& wait = entry.handle.promise().wait;
    // A next-frame wait is due at once by the clock, so only the startFrame test holds it back. A
    // wait of 0.5 seconds begun at 2.0 is due at 2.5.
    entry.resumeAt = wait.nextFrame ? now : now + static_cast<double>(wait.seconds);
    entry.startFrame = frame;
}

bool RoutineScheduler::Resume(Entry& entry, double now, uint64_t frame) {
    entry.handle.resume();
    if (entry.handle.done()) return false;
    Schedule(entry, now, frame);
    return true;
}

void RoutineScheduler::Run(double now, uint64_t frame) {
    running_ = true;
    for (size_t i = 0; i < entries_.size(); ++i) {
        Entry& entry = entries_[i];
        // A wait of t seconds started at clock c resumes once the clock reaches c + t.
        if (entry.stopped || frame <= entry.startFrame ||
            now + Time::kClockSlack < entry.resumeAt) {
            continue;
        }
        // A routine whose owner is gone is retired without being resumed, since its body could
        // still use that owner.
        if (!entry.owner) {
            entry.stopped = true;
            anyStopped_ = true;
            continue;
        }
        if (!Resume(entry, now, frame)) {
            entry.stopped = true;
            anyStopped_ = true;
        }
    }
    running_ = false;
    if (!started_.empty()) {
        // Merging comes before Compact so that routines started and stopped within the same pass
        // are destroyed too. Appending keeps the start order.
        entries_.insert(entries_.end(), started_.begin(), started_.end());
        started_.clear();
    }
    if (anyStopped_) Compact();
}

void RoutineScheduler::Compact() {
    // std::erase_if tests each entry once, so destroying the frame inside the test happens once
    // per stopped entry.
    std::erase_if(entries_, [](Entry& e) {
        if (e.stopped) e.handle.destroy();
        return e.stopped;
    });
    anyStopped_ = false;
}

template <class Match>
void RoutineScheduler::StopWhere(Match match) {
    for (auto* list : {&entries_, &started_}) {
        for (Entry& e : *list) {
            if (match(e)) e.stopped = anyStopped_ = true;
        }
    }
}

// Outside Run the frame lingers until the next Run ends, but it is not resumed again, and
// runningCount leaves it out at once.
void RoutineScheduler::Stop(RoutineId id) {
    StopWhere([id](const Entry& e) { return e.id == id; });
}

void RoutineScheduler::StopAllOf(const Component& owner) {
    StopWhere([&owner](const Entry& e) { return e.owner.Get() == &owner; });
}

void RoutineScheduler::StopAllOfObject(const GameObject& object) {
    // Only the stored address is compared, so the object behind an entry is never dereferenced.
    StopWhere([&object](const Entry& e) { return e.object == &object; });
}

void RoutineScheduler::StopAll() {
    StopWhere([](const Entry&) { return true; });
}

size_t RoutineScheduler::runningCount() const {
    size_t n = 0;
    for (auto* list : {&entries_, &started_}) {
        for (const Entry& e : *list) n += e.stopped ? 0 : 1;
    }
    return n;
}

}  // namespace ss
