// Multicast events: a list of callbacks raised together.
//
// Raising with no subscriber does nothing. A handler may subscribe or unsubscribe (itself
// or another) during a raise: a raise calls the handlers that were subscribed when it
// began and skips any that were removed since. Member-function subscriptions can be
// removed by naming the same object and method again, as the game's handlers do.
#pragma once

#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <utility>

namespace ss {

struct EventToken {
    uint64_t value = 0;
    explicit operator bool() const { return value != 0; }
};

template <class... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;

    EventToken Subscribe(Handler handler) { return Add(std::move(handler), {}); }

    template <class T>
    EventToken Subscribe(T* object, void (T::*method)(Args...)) {
        return Add([object, method](Args... args) { (object->*method)(args...); },
                   KeyOf(object, method));
    }

    void Unsubscribe(EventToken token) {
        for (auto& entry : entries_) {
            if (entry.live && entry.token == token.value) {
                Remove(entry);
                return;
            }
        }
    }

    // Removes the most recent matching subscription, like removing a delegate.
    template <class T>
    void Unsubscribe(T* object, void (T::*method)(Args...)) {
        const Key key = KeyOf(object, method);
        for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
            if (it->live && it->key.object != nullptr && it->key == key) {
                Remove(*it);
                return;
            }
        }
    }

    void Raise(Args... args) {
        const size_t count = entries_.size();
        ++raising_;
        for (size_t i = 0; i < count; ++i) {
            if (entries_[i].live) entries_[i].handler(args...);
        }
        if (--raising_ == 0 && removed_ != 0) Compact();
    }

    size_t subscriberCount() const { return entries_.size() - removed_; }
    void Clear() {
        for (auto& entry : entries_) entry.live = false;
        removed_ = entries_.size();
        if (raising_ == 0) Compact();
    }

private:
    struct Key {
        const void* object = nullptr;
        unsigned char method[2 * sizeof(void*)] = {};
        bool operator==(const Key& o) const {
            return object == o.object && std::memcmp(method, o.method, sizeof method) == 0;
        }
    };
    struct Entry {
        Handler handler;
        Key key;
        uint64_t token;
        bool live;
    };

    template <class T, class M>
    static Key KeyOf(T* object, M method) {
        static_assert(sizeof(M) <= sizeof(Key::method));
        Key key;
        key.object = object;
        std::memcpy(key.method, &method, sizeof(M));
        return key;
    }

    EventToken Add(Handler handler, Key key) {
        entries_.push_back(Entry{std::move(handler), key, ++nextToken_, true});
        return EventToken{nextToken_};
    }

    void Remove(Entry& entry) {
        entry.live = false;
        ++removed_;
        if (raising_ == 0) Compact();
    }

    void Compact() {
        std::erase_if(entries_, [](const Entry& e) { return !e.live; });
        removed_ = 0;
    }

    // A deque keeps each handler in place while a raise adds subscribers.
    std::deque<Entry> entries_;
    uint64_t nextToken_ = 0;
    size_t removed_ = 0;
    int raising_ = 0;
};

}  // namespace ss
