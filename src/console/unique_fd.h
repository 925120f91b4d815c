// A file descriptor with one owner, closed once: when the owner ends, or when it asks.
#pragma once

#include <unistd.h>

#include <utility>

namespace trasfo::console {

class UniqueFd {
  public:
    UniqueFd() = default;
    explicit UniqueFd(int descriptor) : descriptor_(descriptor) {}
    ~UniqueFd() { reset(); }
    UniqueFd(UniqueFd&& other) noexcept : descriptor_(other.release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept {
        if (this != &other) {
            reset(other.release());
        }
        return *this;
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;

    int get() const { return descriptor_; }
    bool valid() const { return descriptor_ >= 0; }
    // Gives the descriptor up without closing it.
    int release() { return std::exchange(descriptor_, -1); }
    // Closes now, for the callers that must know whether closing worked (a file just written):
    // close()'s result, 0 when nothing was open.
    int close() { return valid() ? ::close(release()) : 0; }
    // Closes what is held (nobody waits for that result: the descriptor is only given up) and
    // holds the new one.
    void reset(int descriptor = -1) {
        if (valid()) {
            [[maybe_unused]] const int given_up = ::close(descriptor_);
        }
        descriptor_ = descriptor;
    }

  private:
    int descriptor_ = -1;
};

}  // namespace trasfo::console
