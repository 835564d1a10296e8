// The clones a pool has handed out, in the order it handed them out.
//
// Adding at the end, removing any clone and reading the first are O(1): the entries form a
// doubly linked list over a vector, and a table indexed by the clone's slot finds an entry
// without a search. An entry names its clone by identity (slot and generation), so a clone
// destroyed by other code is still found until it is removed; once its slot is taken by a
// new object that is handed out, the dead entry gives way to the new one. Nothing allocates
// once the vectors have grown to the pool's working size.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/ref.h"
#include "platform/scene.h"

namespace ss {

class HandedOutList {
public:
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    // The clone handed out longest ago; the list must not be empty.
    const Ref<GameObject>& front() const { return nodes_[head_].clone; }

    void push_back(const Ref<GameObject>& clone) {
        const uint32_t slot = clone.id().index;
        if (slot >= bySlot_.size()) bySlot_.resize(slot + 1, kNone);
        if (bySlot_[slot] != kNone) Unlink(bySlot_[slot]);  // a dead clone's entry
        const uint32_t node = NewNode();
        nodes_[node] = Node{clone, tail_, kNone};
        if (tail_ != kNone) {
            nodes_[tail_].next = node;
        } else {
            head_ = node;
        }
        tail_ = node;
        bySlot_[slot] = node;
        ++size_;
    }

    // True when the clone (alive or not) is in the list.
    bool contains(const Ref<GameObject>& clone) const { return Find(clone) != kNone; }

    // Removes the clone; false when it is not in the list.
    bool erase(const Ref<GameObject>& clone) {
        const uint32_t node = Find(clone);
        if (node == kNone) return false;
        Unlink(node);
        return true;
    }

    void reserve(size_t count) { nodes_.reserve(count); }

private:
    static constexpr uint32_t kNone = UINT32_MAX;
    struct Node {
        Ref<GameObject> clone;
        uint32_t prev = kNone;
        uint32_t next = kNone;  // the next free node while the node is free
    };

    uint32_t Find(const Ref<GameObject>& clone) const {
        const uint32_t slot = clone.id().index;
        if (clone.IsNull() || slot >= bySlot_.size()) return kNone;
        const uint32_t node = bySlot_[slot];
        return node != kNone && nodes_[node].clone.id() == clone.id() ? node : kNone;
    }

    uint32_t NewNode() {
        if (free_ != kNone) {
            const uint32_t node = free_;
            free_ = nodes_[node].next;
            return node;
        }
        nodes_.emplace_back();
        return static_cast<uint32_t>(nodes_.size() - 1);
    }

    void Unlink(uint32_t node) {
        Node& n = nodes_[node];
        (n.prev != kNone ? nodes_[n.prev].next : head_) = n.next;
        (n.next != kNone ? nodes_[n.next].prev : tail_) = n.prev;
        bySlot_[n.clone.id().index] = kNone;
        n = Node{Ref<GameObject>(), kNone, free_};
        free_ = node;
        --size_;
    }

    std::vector<Node> nodes_;
    std::vector<uint32_t> bySlot_;  // entry of the clone in each world slot, or kNone
    uint32_t head_ = kNone;
    uint32_t tail_ = kNone;
    uint32_t free_ = kNone;
    size_t size_ = 0;
};

}  // namespace ss
