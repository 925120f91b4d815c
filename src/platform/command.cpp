#include "platform/internal/command.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace trasfo::platform {
namespace {

// Ignores SIGINT and SIGQUIT for its lifetime, then puts back what was there.
class InterruptsIgnored {
  public:
    InterruptsIgnored() {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        sigaction(SIGINT, &ignore, &interrupt_);
        sigaction(SIGQUIT, &ignore, &quit_);
    }
    ~InterruptsIgnored() {
        sigaction(SIGINT, &interrupt_, nullptr);
        sigaction(SIGQUIT, &quit_, nullptr);
    }
    InterruptsIgnored(const InterruptsIgnored&) = delete;
    InterruptsIgnored& operator=(const InterruptsIgnored&) = delete;

  private:
    struct sigaction interrupt_ {};
    struct sigaction quit_ {};
};

}  // namespace

std::optional<std::filesystem::path> helper_directory() {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        return std::nullopt;
    }
    const std::filesystem::path program_directory = program.parent_path();
    for (const auto& candidate : {program_directory.parent_path() / "libexec" / "trasfo",
                                  program_directory / "libexec" / "trasfo"}) {
        if (std::filesystem::is_directory(candidate, error)) {
            return candidate;
        }
    }
    return std::nullopt;
}

std::string path_with(const char* path, const std::filesystem::path& directory) {
    const std::string before = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
    return before.empty() ? directory.string() : before + ":" + directory.string();
}

std::vector<std::string> command_environment() {
    const std::optional<std::filesystem::path> helpers = helper_directory();
    std::vector<std::string> environment;
    bool path_seen = false;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string_view text = *entry;
        if (helpers && text.starts_with("PATH=")) {
            environment.push_back("PATH=" + path_with(*entry + 5, *helpers));
            path_seen = true;
        } else {
            environment.emplace_back(text);
        }
    }
    if (helpers && !path_seen) {
        environment.push_back("PATH=" + path_with(nullptr, *helpers));
    }
    return environment;
}

int run_shell_command(const std::string& command_line, const std::vector<std::string>& environment,
                      int error_fd) {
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
        return -1;
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            return -1;
        }
    }
    return status;
}

}  // namespace trasfo::platform
