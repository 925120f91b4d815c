// The platform: the real terminal of this process, behind the console's Terminal.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"

namespace trasfo::platform {

// What the real terminal takes from the process's environment and locale. The program reads
// them once at start-up, where the one call of setlocale sets LC_CTYPE; nothing below reads the
// environment again. A variable that is not set is nothing, one set to an empty text is an
// empty text.
struct Settings {
    std::optional<std::string> terminal_type;   // TERM
    std::optional<std::string> xterm_version;   // XTERM_VERSION
    std::optional<std::string> plus_minus;      // TRASFO_PIU_MENO
    std::optional<std::string> escape_delay;    // ESCDELAY, in milliseconds
    std::optional<std::string> audio_device;    // TRASFO_AUDIO_DEVICE
    std::optional<std::string> ssh_tty;         // SSH_TTY
    std::optional<std::string> ssh_connection;  // SSH_CONNECTION
    std::optional<std::string> config_home;     // XDG_CONFIG_HOME
    std::optional<std::string> home;            // HOME
    std::optional<std::string> officina;        // TRASFO_OFFICINA
    std::optional<std::string> colours;         // TRASFO_COLORI
    std::optional<std::string> colour_term;     // COLORTERM
    std::string charset;  // the locale's character set, as nl_langinfo names it
    // The whole environment, NAME=value entries, which the commands run are given.
    std::vector<std::string> environment;
};

// The settings from this process's environment and locale (LC_CTYPE set from the environment
// first). The program's main() calls it once and hands the result on.
Settings read_settings();

// Whether a character set, as nl_langinfo(CODESET) names it, is UTF-8: the one test of it.
bool is_utf8_charset(std::string_view charset);

// UTF-8 text in the character set CHARSET (as nl_langinfo(CODESET) names it), what it lacks
// transliterated ("ù" as "u" in ASCII), and what has no transliteration as "?".
std::string text_in_charset(std::string_view utf8_text, const std::string& charset);

// The directory of the data installed with the program: share/trasfo beside the directory of
// the executable (bin/../share/trasfo), or below it in the build tree. Nothing when neither is
// there.
std::optional<std::filesystem::path> installed_data_directory();

// The text of a setting for the C interfaces below: a null pointer when it is not set.
inline const char* setting_text(const std::optional<std::string>& setting) {
    return setting ? setting->c_str() : nullptr;
}

// The real terminal of this process (ncursesw, ALSA, /bin/sh). Puts the terminal in the
// program's modes; the destructor gives it back as it was. Nothing when there is no terminal or
// it cannot be used; the reason has then been written on standard error.
std::unique_ptr<console::Terminal> open_real_terminal(const Settings& settings);

}  // namespace trasfo::platform
