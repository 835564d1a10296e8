// A first-in-first-out queue of idle clones that allocates nothing once it has grown to
// the pool's working size (a deque would allocate and free blocks as clones cycle).
#pragma once

#include <cstddef>
#include <vector>

#include "platform/ref.h"
#include "platform/scene.h"

namespace ss {

class CloneQueue {
public:
    bool empty() const { return head_ == items_.size(); }
    size_t size() const { return items_.size() - head_; }
    const Ref<GameObject>& front() const { return items_[head_]; }

    void push_back(Ref<GameObject> clone) {
        // Slide the live part down before growing, so a cycling queue keeps its capacity.
        if (head_ != 0 && items_.size() == items_.capacity()) Compact();
        items_.push_back(clone);
    }
    void pop_front() {
        items_[head_++] = Ref<GameObject>();
        if (head_ == items_.size()) {
            items_.clear();
            head_ = 0;
        }
    }
    void reserve(size_t n) { items_.reserve(n); }

private:
    void Compact() {
        items_.erase(items_.begin(), items_.begin() + static_cast<std::ptrdiff_t>(head_));
        head_ = 0;
    }

    std::vector<Ref<GameObject>> items_;
    size_t head_ = 0;
};

}  // namespace ss
