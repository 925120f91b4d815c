#include "platform/internal/command.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "console/unique_fd.h"
#include "platform/internal/terminal_signals.h"
#include "platform/platform.h"

namespace trasfo::platform {
namespace {

// Ignores SIGINT and SIGQUIT for its lifetime, then puts back what was there.
class InterruptsIgnored {
  public:
    InterruptsIgnored() {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        set_signal_action(SIGINT, ignore, &interrupt_);
        set_signal_action(SIGQUIT, ignore, &quit_);
    }
    ~InterruptsIgnored() {
        set_signal_action(SIGINT, interrupt_);
        set_signal_action(SIGQUIT, quit_);
    }
    InterruptsIgnored(const InterruptsIgnored&) = delete;
    InterruptsIgnored& operator=(const InterruptsIgnored&) = delete;

  private:
    struct sigaction interrupt_ {};
    struct sigaction quit_ {};
};

}  // namespace

namespace {

// The directory of this process's executable, links resolved.
std::optional<std::filesystem::path> program_directory() {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        return std::nullopt;
    }
    return program.parent_path();
}

// The first of DIR/../RELATIVE (an installed tree) and DIR/RELATIVE (the build tree) that is a
// directory, for the executable's DIR.
std::optional<std::filesystem::path> beside_program(const std::filesystem::path& relative) {
    const auto directory = program_directory();
    if (!directory) {
        return std::nullopt;
    }
    std::error_code error;
    for (const auto& candidate : {directory->parent_path() / relative, *directory / relative}) {
        if (std::filesystem::is_directory(candidate, error)) {
            return candidate;
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::filesystem::path> helper_directory() {
    return beside_program(std::filesystem::path("libexec") / "trasfo");
}

std::optional<std::filesystem::path> installed_data_directory() {
    return beside_program(std::filesystem::path("share") / "trasfo");
}

std::string path_with(const char* path, const std::filesystem::path& directory) {
    const std::string before = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
    return before.empty() ? directory.string() : before + ":" + directory.string();
}

std::vector<std::string> command_environment(const std::vector<std::string>& environment) {
    const std::optional<std::filesystem::path> helpers = helper_directory();
    std::vector<std::string> given;
    bool path_seen = false;
    for (const std::string& entry : environment) {
        if (helpers && entry.starts_with("PATH=")) {
            given.push_back("PATH=" + path_with(entry.c_str() + 5, *helpers));
            path_seen = true;
        } else {
            given.push_back(entry);
        }
    }
    if (helpers && !path_seen) {
        given.push_back("PATH=" + path_with(nullptr, *helpers));
    }
    return given;
}

namespace {

// The descriptors a command and its pipeline need to start; fewer free would fail in the shell.
constexpr int descriptors_to_start = 8;

// 0 when a command could open what it needs, else the errno that says why not.
int descriptors_short() {
    std::array<console::UniqueFd, descriptors_to_start> probes;
    int shortage = 0;
    for (console::UniqueFd& probe : probes) {
        probe.reset(fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0));
        if (!probe.valid()) {
            shortage = errno == EBADF ? 0 : errno;
            break;
        }
    }
    return shortage == EMFILE || shortage == ENFILE ? shortage : 0;
}

console::CommandOutcome outcome_of(int wait_status) {
    if (WIFSIGNALED(wait_status)) {
        return {128 + WTERMSIG(wait_status), 0};
    }
    return {WEXITSTATUS(wait_status), 0};
}

pid_t parent_of(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const std::size_t name_end = line.rfind(')');
    if (name_end == std::string::npos) {
        return 0;
    }
    char state = 0;
    int parent = 0;
    return std::sscanf(line.c_str() + name_end + 1, " %c %d", &state, &parent) == 2 ? parent : 0;
}

// Every process that descends from the given one, found through /proc.
std::vector<pid_t> descendants_of(pid_t ancestor) {
    std::vector<std::pair<pid_t, pid_t>> parents;  // process, parent
    if (DIR* processes = opendir("/proc")) {
        while (const dirent* entry = readdir(processes)) {
            char* end = nullptr;
            const long pid = std::strtol(entry->d_name, &end, 10);
            if (end != entry->d_name && *end == '\0' && pid > 0) {
                const auto process = static_cast<pid_t>(pid);
                parents.emplace_back(process, parent_of(process));
            }
        }
        closedir(processes);
    }
    std::vector<pid_t> found{ancestor};
    for (std::size_t next = 0; next < found.size(); ++next) {
        for (const auto& [process, parent] : parents) {
            if (parent == found[next]) {
                found.push_back(process);
            }
        }
    }
    found.erase(found.begin());
    return found;
}

// Ends the command for good: the signal to it and to all it started, a second of grace, then
// SIGKILL for whatever still runs. Reaps the command.
void end_command(pid_t child, int signal) {
    std::vector<pid_t> processes = descendants_of(child);
    processes.insert(processes.begin(), child);
    for (const pid_t process : processes) {
        // A process that ended meanwhile cannot be signalled, and needs no signal.
        [[maybe_unused]] const int signalled = kill(process, signal);
    }
    using namespace std::chrono_literals;
    constexpr auto grace = 1000ms;
    constexpr auto step = 10ms;
    int status = 0;
    bool reaped = false;
    for (auto waited = 0ms; waited < grace && !reaped; waited += step) {
        reaped = waitpid(child, &status, WNOHANG) == child;
        if (!reaped) {
            std::this_thread::sleep_for(step);
        }
    }
    for (const pid_t process : processes) {
        // A process already gone, or one reaped, cannot be killed and needs no killing.
        [[maybe_unused]] const int killed = kill(process, SIGKILL);
    }
    if (!reaped) {
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }
}

// Waits for the command while watching for an ending signal; the command's outcome, or the
// signal's when it came first.
console::CommandOutcome watch_command(pid_t child, const CommandWatch& watch) {
#ifdef SYS_pidfd_open
    const console::UniqueFd child_fd(static_cast<int>(syscall(SYS_pidfd_open, child, 0)));
#else
    const console::UniqueFd child_fd;
#endif
    // Without a descriptor for the child, its end is looked for every tenth of a second.
    constexpr int look_every_ms = 100;
    for (;;) {
        int status = 0;
        const pid_t ended = waitpid(child, &status, WNOHANG);
        if (ended == child || (ended < 0 && errno != EINTR)) {
            return ended == child ? outcome_of(status) : console::CommandOutcome{};
        }
        pollfd watched[] = {{watch.wake_fd, POLLIN, 0}, {child_fd.get(), POLLIN, 0}};
        // An interrupted or failed wait only means another look at the child and the wake pipe.
        [[maybe_unused]] const int ready =
            poll(watched, child_fd.valid() ? 2 : 1, child_fd.valid() ? -1 : look_every_ms);
        if ((watched[0].revents & POLLIN) != 0) {
            if (const int signal = watch.take_ending(); signal != 0) {
                end_command(child, signal);
                return {128 + signal, 0};
            }
        }
    }
}

}  // namespace

console::CommandOutcome run_shell_command(const std::string& command_line,
                                          const std::vector<std::string>& environment, int error_fd,
                                          const CommandWatch& watch) {
    if (const int shortage = descriptors_short(); shortage != 0) {
        return {0, shortage};
    }
    std::vector<char*> environment_pointers;
    for (const std::string& entry : environment) {
        environment_pointers.push_back(const_cast<char*>(entry.c_str()));
    }
    environment_pointers.push_back(nullptr);
    char shell[] = "/bin/sh", option[] = "-c";
    char* arguments[] = {shell, option, const_cast<char*>(command_line.c_str()), nullptr};

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t all_signals, no_signals;
    sigfillset(&all_signals);
    sigemptyset(&no_signals);
    posix_spawnattr_setsigdefault(&attributes, &all_signals);
    posix_spawnattr_setsigmask(&attributes, &no_signals);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (error_fd != STDERR_FILENO) {
        posix_spawn_file_actions_adddup2(&actions, error_fd, STDERR_FILENO);
    }

    InterruptsIgnored interrupts_ignored;
    pid_t child = 0;
    const int spawned =
        posix_spawn(&child, shell, &actions, &attributes, arguments, environment_pointers.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (spawned != 0) {
        return {0, spawned};
    }
    if (watch.wake_fd >= 0 && watch.take_ending) {
        return watch_command(child, watch);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            return {};
        }
    }
    return outcome_of(status);
}

}  // namespace trasfo::platform
