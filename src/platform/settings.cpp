// The one place where the environment and the locale are read.
#include <langinfo.h>

#include <clocale>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/platform.h"

extern char** environ;

namespace trasfo::platform {
namespace {

std::optional<std::string> variable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
}

std::vector<std::string> whole_environment() {
    std::vector<std::string> entries;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        entries.emplace_back(*entry);
    }
    return entries;
}

}  // namespace

Settings read_settings() {
    std::setlocale(LC_CTYPE, "");
    return {
        .terminal_type = variable("TERM"),
        .xterm_version = variable("XTERM_VERSION"),
        .plus_minus = variable("TRASFO_PIU_MENO"),
        .escape_delay = variable("ESCDELAY"),
        .audio_device = variable("TRASFO_AUDIO_DEVICE"),
        .ssh_tty = variable("SSH_TTY"),
        .ssh_connection = variable("SSH_CONNECTION"),
        .config_home = variable("XDG_CONFIG_HOME"),
        .home = variable("HOME"),
        .officina = variable("TRASFO_OFFICINA"),
        .colours = variable("TRASFO_COLORI"),
        .colour_term = variable("COLORTERM"),
        .charset = nl_langinfo(CODESET),
        .environment = whole_environment(),
    };
}

}  // namespace trasfo::platform
