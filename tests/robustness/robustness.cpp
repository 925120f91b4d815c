#include "robustness.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <sstream>

namespace trasfo::testing {

namespace fs = std::filesystem;

std::vector<std::string> failure_messages(const RecordingTerminal& terminal) {
    std::vector<std::string> messages;
    for (const console::Screen& frame : terminal.screens) {
        std::string row = row_text(frame, console::screen_rows);
        if (row.rfind("Errore:", 0) == 0) {
            messages.push_back(row.substr(0, row.find_last_not_of(' ') + 1));
        }
    }
    return messages;
}

std::map<std::string, std::string> directory_picture(const fs::path& directory) {
    std::map<std::string, std::string> picture;
    for (const auto& entry : fs::recursive_directory_iterator(directory)) {
        const std::string name = fs::relative(entry.path(), directory).string();
        if (entry.is_symlink()) {
            picture[name] = "link to " + fs::read_symlink(entry.path()).string();
        } else if (entry.is_directory()) {
            picture[name] = "directory";
        } else if (!entry.is_regular_file()) {
            picture[name] = "special file";  // a pipe is never opened: that would wait
        } else {
            std::ifstream file(entry.path(), std::ios::binary);
            std::ostringstream bytes;
            bytes << file.rdbuf();
            picture[name] = bytes.str();
        }
    }
    return picture;
}

std::string in_child_process(const std::function<std::string()>& body) {
    int channel[2];
    if (::pipe(channel) != 0) {
        return "no pipe to the child";
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        const std::string outcome = body();
        const ssize_t written = ::write(channel[1], outcome.data(), outcome.size());
        ::_exit(written == static_cast<ssize_t>(outcome.size()) ? 0 : 1);
    }
    ::close(channel[1]);
    std::string outcome;
    char buffer[512];
    for (ssize_t count; (count = ::read(channel[0], buffer, sizeof buffer)) > 0;) {
        outcome.append(buffer, static_cast<std::size_t>(count));
    }
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status)) {
        return "the child was ended by signal " + std::to_string(WTERMSIG(status));
    }
    return outcome;
}

}  // namespace trasfo::testing
