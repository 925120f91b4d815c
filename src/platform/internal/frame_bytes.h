// The bytes of a frame as the frame writer makes them (private to the platform): a few bytes at
// a time, several times for every run of cells, so that each append is a check and a move or
// two rather than a call.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <string_view>
#include <vector>

namespace trasfo::platform {

class FrameBytes {
  public:
    FrameBytes() : buffer_(8192), at_(buffer_.data()), end_(at_ + buffer_.size()) {}
    FrameBytes(const FrameBytes&) = delete;
    FrameBytes& operator=(const FrameBytes&) = delete;

    void clear() { at_ = buffer_.data(); }

    void append(std::string_view bytes) {
        if (bytes.size() > static_cast<std::size_t>(end_ - at_)) {
            grow(bytes.size());
        }
        copy(at_, bytes.data(), bytes.size());
        at_ += bytes.size();
    }

    // The first `count` bytes of `block`: all of its bytes are moved, and what follows those
    // counted is written over next.
    template <std::size_t size>
    void append_first(const std::array<char, size>& block, std::size_t count) {
        if (static_cast<std::size_t>(end_ - at_) < size) {
            grow(size);
        }
        std::memcpy(at_, block.data(), size);
        at_ += count;
    }

    // Room for `count` bytes at the end, written there by the caller, who then keeps those it
    // wrote with keep_up_to().
    char* room(std::size_t count) {
        if (count > static_cast<std::size_t>(end_ - at_)) {
            grow(count);
        }
        return at_;
    }
    void keep_up_to(char* end) { at_ = end; }

    // How many bytes there are, and a return to fewer: those appended since are dropped.
    std::size_t size() const { return static_cast<std::size_t>(at_ - buffer_.data()); }
    void cut_to(std::size_t size) { at_ = buffer_.data() + size; }

    std::string_view view() const {
        return {buffer_.data(), static_cast<std::size_t>(at_ - buffer_.data())};
    }

  private:
    // Up to 16 bytes by two moves of a fixed size, overlapping where they meet.
    static void copy(char* to, const char* from, std::size_t count) {
        if (count > 16) {
            std::memcpy(to, from, count);
        } else if (count >= 8) {
            std::memcpy(to, from, 8);
            std::memcpy(to + count - 8, from + count - 8, 8);
        } else if (count >= 4) {
            std::memcpy(to, from, 4);
            std::memcpy(to + count - 4, from + count - 4, 4);
        } else if (count > 0) {
            to[0] = from[0];
            to[count / 2] = from[count / 2];
            to[count - 1] = from[count - 1];
        }
    }

    void grow(std::size_t count) {
        const auto length = static_cast<std::size_t>(at_ - buffer_.data());
        buffer_.resize(std::max(2 * buffer_.size(), length + count));
        at_ = buffer_.data() + length;
        end_ = buffer_.data() + buffer_.size();
    }

    std::vector<char> buffer_;
    char* at_;
    char* end_;
};

}  // namespace trasfo::platform
