// A short text field shared between threads.
//
// The settings record has a few fixed-size text fields (title, zone
// abbreviation, profile name) that one thread writes while others read. Each
// holds at most Capacity characters and is guarded by a small lock of its own,
// so a reader always copies a whole text, never half of an old and half of a
// new one.
#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>

template <std::size_t Capacity>
class LockedText {
  public:
    explicit LockedText(std::string_view initial = {}) { Set(initial); }
    LockedText(const LockedText &) = delete;
    LockedText &operator=(const LockedText &) = delete;

    // Replaces the text; anything beyond Capacity characters is cut off.
    void Set(std::string_view text) {
        std::lock_guard<std::mutex> guard(lock_);
        std::size_t n = text.size() < Capacity ? text.size() : Capacity;
        text.copy(chars_, n);
        chars_[n] = '\0';
    }

    // A copy of the current text.
    std::string Get() const {
        std::lock_guard<std::mutex> guard(lock_);
        return std::string(chars_);
    }

    static constexpr std::size_t capacity = Capacity;

  private:
    mutable std::mutex lock_;
    char chars_[Capacity + 1] = {};
};
