// A move-only callable kept inside the object itself, for callbacks that are stored and
// called often (tween completions and setters) where std::function would allocate.
//
// Callables up to Capacity bytes (a lambda capturing `this` and a few values) live in
// place; a larger one still works but is put on the heap once, when it is stored, so a
// caller never has to know the limit to be correct, only to be fast.
#pragma once

#include <cstddef>
#include <functional>
#include <new>
#include <type_traits>
#include <utility>

namespace ss {

template <class Signature, size_t Capacity = 48>
class InplaceFunction;

template <class R, class... Args, size_t Capacity>
class InplaceFunction<R(Args...), Capacity> {
public:
    InplaceFunction() = default;
    InplaceFunction(std::nullptr_t) {}

    template <class F, class D = std::decay_t<F>,
              class = std::enable_if_t<!std::is_same_v<D, InplaceFunction> &&
                                       std::is_invocable_r_v<R, D&, Args...>>>
    InplaceFunction(F&& f) {  // NOLINT: implicit, like std::function
        if constexpr (std::is_pointer_v<D> || std::is_member_pointer_v<D>) {
            if (f == nullptr) return;
        }
        if constexpr (kFitsInPlace<D>) {
            ::new (static_cast<void*>(buffer_)) D(std::forward<F>(f));
            ops_ = &kInPlaceOps<D>;
        } else {
            ::new (static_cast<void*>(buffer_)) D*(new D(std::forward<F>(f)));
            ops_ = &kHeapOps<D>;
        }
    }

    InplaceFunction(InplaceFunction&& other) noexcept { MoveFrom(other); }
    InplaceFunction& operator=(InplaceFunction&& other) noexcept {
        if (this != &other) {
            Reset();
            MoveFrom(other);
        }
        return *this;
    }
    InplaceFunction& operator=(std::nullptr_t) {
        Reset();
        return *this;
    }
    InplaceFunction(const InplaceFunction&) = delete;
    InplaceFunction& operator=(const InplaceFunction&) = delete;
    ~InplaceFunction() { Reset(); }

    explicit operator bool() const { return ops_ != nullptr; }
    R operator()(Args... args) const {
        return ops_->call(const_cast<unsigned char*>(buffer_), std::forward<Args>(args)...);
    }
    void Reset() {
        if (ops_ != nullptr) ops_->destroy(buffer_);
        ops_ = nullptr;
    }

    // Whether a callable of type F is kept without a heap allocation.
    template <class F>
    static constexpr bool kFitsInPlace =
        sizeof(F) <= Capacity &&
        alignof(F) <= alignof(std::max_align_t) && std::is_nothrow_move_constructible_v<F>;

private:
    struct Ops {
        R (*call)(void*, Args&&...);
        void (*move)(void* to, void* from) noexcept;
        void (*destroy)(void*) noexcept;
    };

    template <class D>
    static constexpr Ops kInPlaceOps{
        [](void* p, Args&&... a) -> R {
            return std::invoke(*static_cast<D*>(p), std::forward<Args>(a)...);
        },
        [](void* to, void* from) noexcept {
            ::new (to) D(std::move(*static_cast<D*>(from)));
            static_cast<D*>(from)->~D();
        },
        [](void* p) noexcept { static_cast<D*>(p)->~D(); },
    };
    template <class D>
    static constexpr Ops kHeapOps{
        [](void* p, Args&&... a) -> R {
            return std::invoke(**static_cast<D**>(p), std::forward<Args>(a)...);
        },
        [](void* to, void* from) noexcept { ::new (to) D*(*static_cast<D**>(from)); },
        [](void* p) noexcept { delete *static_cast<D**>(p); },
    };

    void MoveFrom(InplaceFunction& other) noexcept {
        if (other.ops_ == nullptr) return;
        other.ops_->move(buffer_, other.buffer_);
        ops_ = std::exchange(other.ops_, nullptr);
    }

    alignas(std::max_align_t) unsigned char buffer_[Capacity < sizeof(void*) ? sizeof(void*)
                                                                             : Capacity];
    const Ops* ops_ = nullptr;
};

}  // namespace ss
