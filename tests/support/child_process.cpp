#include "support/child_process.h"

#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

namespace trasfo::testing {

int in_child_process(const std::function<int()>& body) {
    const pid_t child = ::fork();
    if (child == 0) {
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool give_up_root() {
    constexpr uid_t nobody = 65534;
    return ::geteuid() != 0 || (::setgid(nobody) == 0 && ::setuid(nobody) == 0);
}

void make_read_only(const std::filesystem::path& directory) {
    namespace fs = std::filesystem;
    fs::permissions(directory, fs::perms::owner_read | fs::perms::owner_exec |
                                   fs::perms::group_read | fs::perms::group_exec |
                                   fs::perms::others_read | fs::perms::others_exec);
}

pid_t child_of(pid_t parent) {
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::ifstream stat(entry.path() / "stat");
        std::string text;
        std::getline(stat, text);
        const auto after_name = text.rfind(')');
        if (after_name == std::string::npos) {
            continue;
        }
        std::istringstream fields(text.substr(after_name + 2));
        char state = 0;
        int parent_of_entry = 0;
        fields >> state >> parent_of_entry;
        if (parent_of_entry == parent && state != 'Z') {
            return std::stoi(entry.path().filename().string());
        }
    }
    return 0;
}

}  // namespace trasfo::testing
