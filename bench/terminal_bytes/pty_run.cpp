#include "pty_run.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <utility>

namespace trasfo::bench {

std::unique_ptr<PtyRun> PtyRun::start(PtySize size, const std::function<int()>& program,
                                      std::string* error) {
    int master = -1;
    int slave = -1;
    winsize window{};
    window.ws_row = static_cast<unsigned short>(size.rows);
    window.ws_col = static_cast<unsigned short>(size.columns);
    if (openpty(&master, &slave, nullptr, nullptr, &window) != 0) {
        *error = std::string("openpty: ") + std::strerror(errno);
        return nullptr;
    }
    std::fflush(nullptr);  // nothing buffered here is written twice
    const pid_t child = fork();
    if (child < 0) {
        *error = std::string("fork: ") + std::strerror(errno);
        close(master);
        close(slave);
        return nullptr;
    }
    if (child == 0) {
        close(master);
        if (setsid() < 0 || ioctl(slave, TIOCSCTTY, 0) != 0 || dup2(slave, STDIN_FILENO) < 0 ||
            dup2(slave, STDOUT_FILENO) < 0 || dup2(slave, STDERR_FILENO) < 0) {
            _exit(126);
        }
        if (slave > STDERR_FILENO) {
            close(slave);
        }
        _exit(program());
    }
    close(slave);
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    return std::unique_ptr<PtyRun>(new PtyRun(master, child));
}

PtyRun::~PtyRun() {
    if (child_ > 0) {
        kill(child_, SIGKILL);
        waitpid(child_, nullptr, 0);
    }
    close(master_);
}

bool PtyRun::type(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = write(master_, bytes.data(), bytes.size());
        if (written < 0 && (errno == EINTR || errno == EAGAIN)) {
            pollfd writable{master_, POLLOUT, 0};
            poll(&writable, 1, 100);
            continue;
        }
        if (written <= 0) {
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

bool PtyRun::read_some(std::chrono::steady_clock::time_point deadline) {
    if (output_ended_) {
        return false;
    }
    for (;;) {
        char buffer[65536];
        const ssize_t got = read(master_, buffer, sizeof buffer);
        if (got > 0) {
            pending_.append(buffer, static_cast<std::size_t>(got));
            return true;
        }
        if (got == 0 || (errno != EAGAIN && errno != EINTR)) {
            output_ended_ = true;  // EIO: every holder of the terminal's other side closed it
            return false;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return false;
        }
        pollfd readable{master_, POLLIN, 0};
        poll(&readable, 1, static_cast<int>(left.count()));
    }
}

std::optional<std::string> PtyRun::next_frame(std::chrono::milliseconds patience) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    std::size_t searched = 0;
    for (;;) {
        const std::size_t marker = pending_.find(frame_marker, searched);
        if (marker != std::string::npos) {
            std::string frame = pending_.substr(0, marker);
            pending_.erase(0, marker + frame_marker.size());
            return frame;
        }
        searched =
            pending_.size() >= frame_marker.size() ? pending_.size() - frame_marker.size() + 1 : 0;
        if (!read_some(deadline)) {
            return std::nullopt;
        }
    }
}

std::string PtyRun::rest_until_exit(std::chrono::milliseconds patience, bool* ended_well) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (read_some(deadline)) {
    }
    *ended_well = false;
    int status = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        const pid_t ended = waitpid(child_, &status, WNOHANG);
        if (ended == child_) {
            child_ = -1;
            *ended_well = WIFEXITED(status) && WEXITSTATUS(status) == 0;
            break;
        }
        usleep(10000);
    }
    return std::exchange(pending_, {});
}

}  // namespace trasfo::bench
