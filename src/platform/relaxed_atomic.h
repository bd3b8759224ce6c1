// Shared words that threads read and write whole, without a lock.
//
// The settings record and a few flags are written by one thread and read by
// others with no lock: each value is written as a whole, and a reader only
// needs to see either the old or the new value. A relaxed atomic gives exactly
// that guarantee in C++ (a plain field would be a data race), and reads and
// writes like a plain field through the conversions below.
#pragma once

#include <atomic>

template <typename T>
class RelaxedAtomic {
  public:
    constexpr RelaxedAtomic(T initial = T()) noexcept : value_(initial) {}
    RelaxedAtomic(const RelaxedAtomic &) = delete;
    RelaxedAtomic &operator=(const RelaxedAtomic &) = delete;

    operator T() const noexcept { return value_.load(std::memory_order_relaxed); }
    T load() const noexcept { return value_.load(std::memory_order_relaxed); }
    // Returns the value stored, as std::atomic does, so assignments chain.
    T operator=(T v) noexcept {
        value_.store(v, std::memory_order_relaxed);
        return v;
    }
    // Stores v and returns the value it replaced.
    T exchange(T v) noexcept { return value_.exchange(v, std::memory_order_relaxed); }

  private:
    std::atomic<T> value_;
};
