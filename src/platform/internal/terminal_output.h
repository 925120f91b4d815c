// Bytes to the terminal, written whole.
#pragma once

#include <unistd.h>

#include <cerrno>
#include <string_view>

namespace trasfo::platform {

// Written to the end, through interruptions; a terminal that takes nothing more (hung up) gets
// nothing more.
inline void write_all(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t written = ::write(fd, text.data(), text.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return;
        }
        text.remove_prefix(static_cast<std::size_t>(written));
    }
}

}  // namespace trasfo::platform
