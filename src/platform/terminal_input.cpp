#include "platform/internal/terminal_input.h"

#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cwchar>
#include <limits>
#include <string_view>

namespace trasfo::platform {
namespace {

constexpr int default_escape_delay_ms = 25;

std::int64_t now_ms() {
    timespec now{};
    // The monotonic clock is always there on Linux; the call cannot fail.
    [[maybe_unused]] const int read_clock = clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

int escape_delay_ms(const Settings& settings) {
    if (!settings.escape_delay) {
        return default_escape_delay_ms;
    }
    return static_cast<int>(
        std::clamp(std::strtol(settings.escape_delay->c_str(), nullptr, 10), 0L, 60000L));
}

// The locale's character set, as the input decoder reads typed text. A multi-byte set other
// than UTF-8 keeps only its ASCII.
Charset locale_charset(const Settings& settings) {
    if (is_utf8_charset(settings.charset)) {
        return utf8_charset();
    }
    std::array<char32_t, 128> upper_half{};
    for (std::size_t index = 0; index < upper_half.size(); ++index) {
        const char byte = static_cast<char>(index + 128);
        std::mbstate_t state{};
        wchar_t character = 0;
        const std::size_t length = std::mbrtowc(&character, &byte, 1, &state);
        upper_half[index] = length == 1 ? static_cast<char32_t>(character) : Charset::invalid;
    }
    return single_byte_charset(upper_half);
}

}  // namespace

TerminalInput::TerminalInput(const Settings& settings)
    : keyboard_(keyboard_settings(setting_text(settings.terminal_type))),
      input_(keyboard_, locale_charset(settings), escape_delay_ms(settings)) {}

const TerminalReplies& TerminalInput::await_replies(int wait_ms) {
    const std::int64_t until = now_ms() + wait_ms;
    input_.await_replies(until);
    while (!input_.replies().attributes && !ended_ && now_ms() < until && input_.room() > 0) {
        pollfd terminal = {STDIN_FILENO, POLLIN, 0};
        const auto left = static_cast<int>(std::max<std::int64_t>(until - now_ms(), 0));
        if (poll(&terminal, 1, left) > 0) {
            read();
        }
    }
    return input_.replies();
}

bool TerminalInput::keys_left() {
    input_.wait_over(std::numeric_limits<std::int64_t>::max());
    return input_.keys_waiting() != 0;
}

void TerminalInput::wait(const TerminalSignals& signals) {
    int timeout_ms = -1;
    if (const std::optional<std::int64_t> until_ms = input_.deadline()) {
        timeout_ms = static_cast<int>(std::clamp<std::int64_t>(*until_ms - now_ms(), 0, INT_MAX));
    }
    pollfd watched[] = {{input_.room() > 0 ? STDIN_FILENO : -1, POLLIN, 0},
                        {signals.wake_fd(), POLLIN, 0}};
    const int ready = poll(watched, 2, timeout_ms);
    if (ready < 0) {
        return;  // a signal: looked at on the next round
    }
    if (ready == 0) {
        input_.wait_over(now_ms());
        return;
    }
    if ((watched[1].revents & POLLIN) != 0) {
        signals.clear_wake();
    }
    if ((watched[0].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) != 0) {
        read();
    }
}

// Readable with nothing to read, or a read that fails: the input has ended for good.
void TerminalInput::read() {
    char bytes[InputDecoder::key_capacity];
    const std::size_t wanted = std::min(sizeof bytes, input_.room());
    const ssize_t got = ::read(STDIN_FILENO, bytes, wanted);
    if (got > 0) {
        input_.feed(std::string_view(bytes, static_cast<std::size_t>(got)), now_ms());
    } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
        ended_ = true;
    }
}

}  // namespace trasfo::platform
