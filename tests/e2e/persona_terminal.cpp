#include "persona_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <span>
#include <sstream>
#include <thread>

#include "support/child_process.h"
#include "support/temporary_directory.h"

namespace trasfo::e2e {
namespace {

using trasfo::testing::child_of;
using trasfo::testing::read_whole_file;

namespace fs = std::filesystem;

struct PersonaTraits {
    std::string_view name;
    std::string_view version_reply;  // empty: no XTVERSION reply
    std::string_view attributes_reply;
    Environment environment;
};

const PersonaTraits& traits(Persona persona) {
    static const PersonaTraits kitty{"kitty",
                                     "\x1bP>|kitty(0.26.5)\x1b\\",
                                     "\x1b[?62;c",
                                     {{"TERM", "xterm-256color"}, {"KITTY_WINDOW_ID", "1"}}};
    static const PersonaTraits xterm{"xterm",
                                     "\x1bP>|XTerm(379)\x1b\\",
                                     "\x1b[?64;1;2;6;9;15;18;21;22c",
                                     {{"TERM", "xterm-256color"}, {"XTERM_VERSION", "XTerm(379)"}}};
    static const PersonaTraits vte{
        "vte", "", "\x1b[?65;1;9c", {{"TERM", "xterm-256color"}, {"VTE_VERSION", "7006"}}};
    static const PersonaTraits st{"st", "", "\x1b[?6c", {{"TERM", "xterm-256color"}}};
    static const PersonaTraits urxvt{
        "urxvt",
        "",
        "\x1b[?1;2c",
        {{"TERM", "rxvt-unicode-256color"}, {"XTERM_VERSION", "XTerm(379)"}}};
    switch (persona) {
        case Persona::kitty:
            return kitty;
        case Persona::xterm:
            return xterm;
        case Persona::st:
            return st;
        case Persona::urxvt:
            return urxvt;
        case Persona::vte:
            break;
    }
    return vte;
}

constexpr unsigned kitty_all_keys_with_text = 25;

}  // namespace

std::string_view persona_name(Persona persona) {
    return traits(persona).name;
}

std::unique_ptr<PersonaTerminal> PersonaTerminal::start(Persona persona,
                                                        const std::vector<std::string>& command,
                                                        const fs::path& directory,
                                                        const Environment& extra,
                                                        const std::vector<int>& ignored_signals) {
    int master = -1, slave = -1;
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) {
        return nullptr;
    }
    std::vector<std::string> environment = {"PATH=/usr/bin:/bin", "LANG=C.UTF-8"};
    if (const char* home = std::getenv("HOME")) {
        environment.push_back(std::string("HOME=") + home);
    }
    for (const auto& [name, value] : traits(persona).environment) {
        const auto given = [&name](const auto& variable) { return variable.first == name; };
        if (std::none_of(extra.begin(), extra.end(), given)) {
            environment.push_back(name + "=" + value);
        }
    }
    for (const auto& [name, value] : extra) {
        environment.push_back(name + "=" + value);
    }
    std::vector<std::string> arguments = command;
    std::vector<char*> argv, envp;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    for (std::string& variable : environment) {
        envp.push_back(variable.data());
    }
    envp.push_back(nullptr);

    termios modes_before{};  // before the program can change them
    tcgetattr(slave, &modes_before);
    // A session of its own on the terminal, whose leader runs the program in a foreground
    // process group and waits for it, as a shell with job control would: a stop then stops.
    const pid_t leader = fork();
    if (leader < 0) {
        close(master);
        close(slave);
        return nullptr;
    }
    if (leader == 0) {
        setsid();
        ioctl(slave, TIOCSCTTY, 0);
        dup2(slave, 0);
        dup2(slave, 1);
        dup2(slave, 2);
        close(master);
        if (slave > 2) {
            close(slave);
        }
        if (chdir(directory.c_str()) != 0) {
            _exit(126);
        }
        const pid_t program = fork();
        if (program == 0) {
            setpgid(0, 0);
            signal(SIGTTOU, SIG_IGN);
            tcsetpgrp(0, getpid());
            signal(SIGTTOU, SIG_DFL);
            for (const int ignored : ignored_signals) {
                signal(ignored, SIG_IGN);
            }
            execve(argv[0], argv.data(), envp.data());
            _exit(127);
        }
        setpgid(program, program);
        int status = 0;
        while (waitpid(program, &status, 0) < 0 && errno == EINTR) {
        }
        const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        const std::string text = std::to_string(code) + "\n";
        const int file = open("status.tmp", O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (file >= 0 && write(file, text.data(), text.size()) > 0) {
            close(file);
            rename("status.tmp", "status");
        }
        for (;;) {
            pause();
        }
    }
    const pid_t shell = leader;
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    return std::unique_ptr<PersonaTerminal>(
        new PersonaTerminal(persona, master, slave, shell, directory, modes_before));
}

PersonaTerminal::PersonaTerminal(Persona persona, int master, int slave, pid_t shell,
                                 fs::path directory, const termios& modes_before)
    : persona_(persona),
      master_(master),
      slave_(slave),
      shell_(shell),
      directory_(std::move(directory)),
      modes_before_(modes_before) {}

PersonaTerminal::~PersonaTerminal() {
    if (const pid_t program = program_pid(); program > 0) {
        kill(program, SIGKILL);
    }
    kill(shell_, SIGKILL);
    waitpid(shell_, nullptr, 0);
    close(master_);
    close(slave_);
    fs::remove(directory_ / "status");
}

void PersonaTerminal::act_as_the_shell() {
    tcsetattr(slave_, TCSANOW, &modes_before_);
    application_keypad_ = false;
    application_cursor_ = false;
    for (auto& stack : stacks_) {
        if (!stack.empty()) {
            stack.back() = 0;
        }
    }
}

unsigned PersonaTerminal::kitty_flags() const {
    const auto& stack = stacks_[alternate_ ? 1 : 0];
    return stack.empty() ? 0 : stack.back();
}

void PersonaTerminal::answer(std::string_view reply) {
    if (holding_replies_) {
        held_replies_ += reply;
    } else {
        send(reply);
    }
}

void PersonaTerminal::release_replies() {
    holding_replies_ = false;
    send(held_replies_);
    held_replies_.clear();
}

void PersonaTerminal::release_replies_in_pieces(std::size_t cut, std::chrono::milliseconds gap) {
    holding_replies_ = false;
    const std::string replies = std::move(held_replies_);
    held_replies_.clear();
    send(std::string_view(replies).substr(0, cut));
    std::this_thread::sleep_for(gap);
    send(std::string_view(replies).substr(std::min(cut, replies.size())));
}

void PersonaTerminal::send(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = write(master_, bytes.data(), bytes.size());
        if (written <= 0) {
            return;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

// The sequences a terminal acts on that matter here: the screens, the keyboard modes, the
// queries.
void PersonaTerminal::control_sequence(std::string_view sequence) {
    const std::string_view body = sequence.substr(2);
    const bool kitty = persona_ == Persona::kitty;
    if (body == "?1049h" || body == "?1047h" || body == "?47h") {
        alternate_ = true;
    } else if (body == "?1049l" || body == "?1047l" || body == "?47l") {
        if (alternate_) {
            pushed_when_leaving_.push_back(stacks_[1].size());
            stacks_[1].clear();  // the alternate screen's stack goes with it
        }
        alternate_ = false;
    } else if (body == "?1h") {
        application_cursor_ = true;
    } else if (body == "?1l") {
        application_cursor_ = false;
    } else if (body == "?u" && kitty) {
        answer("\x1b[?" + std::to_string(kitty_flags()) + "u");
    } else if (body.starts_with(">") && body.ends_with("u") && kitty) {
        stacks_[alternate_ ? 1 : 0].push_back(
            static_cast<unsigned>(std::atoi(std::string(body.substr(1)).c_str())));
    } else if (body.starts_with("=") && body.ends_with("u") && kitty) {
        // The flags on top of the stack replaced (mode 1, the default), or on an empty stack
        // the screen's own.
        auto& stack = stacks_[alternate_ ? 1 : 0];
        const auto flags = static_cast<unsigned>(std::atoi(std::string(body.substr(1)).c_str()));
        const auto mode = body.find(';');
        if (mode == std::string_view::npos || body.substr(mode) == ";1u") {
            if (stack.empty()) {
                stack.push_back(flags);
            } else {
                stack.back() = flags;
            }
        }
    } else if (body.starts_with("<") && body.ends_with("u") && kitty) {
        auto& stack = stacks_[alternate_ ? 1 : 0];
        const int count = body.size() > 2 ? std::atoi(std::string(body.substr(1)).c_str()) : 1;
        for (int i = 0; i < count && !stack.empty(); ++i) {
            stack.pop_back();
        }
    } else if ((body == ">0q" || body == ">q") && !traits(persona_).version_reply.empty()) {
        answer(traits(persona_).version_reply);
    } else if (body == "c" || body == "0c") {
        answer(traits(persona_).attributes_reply);
    }
}

void PersonaTerminal::follow(std::string_view bytes) {
    output_.append(bytes);
    model_.feed(bytes);
    std::string text = pending_ + std::string(bytes);
    pending_.clear();
    std::size_t at = 0;
    while (at < text.size()) {
        if (text[at] != '\x1b') {
            ++at;
            continue;
        }
        if (at + 1 >= text.size()) {
            pending_ = text.substr(at);
            return;
        }
        const char kind = text[at + 1];
        if (kind == '=' || kind == '>') {
            application_keypad_ = kind == '=';
            at += 2;
            continue;
        }
        if (kind != '[') {
            at += 2;
            continue;
        }
        std::size_t end = at + 2;
        while (end < text.size() && !(text[end] >= 0x40 && text[end] <= 0x7e)) {
            ++end;
        }
        if (end >= text.size()) {
            pending_ = text.substr(at);
            return;
        }
        control_sequence(std::string_view(text).substr(at, end + 1 - at));
        at = end + 1;
    }
}

void PersonaTerminal::pump(int timeout_ms) {
    pollfd terminal = {master_, POLLIN, 0};
    if (poll(&terminal, 1, timeout_ms) <= 0) {
        return;
    }
    char bytes[4096];
    for (;;) {
        const ssize_t got = read(master_, bytes, sizeof bytes);
        if (got <= 0) {
            return;
        }
        follow(std::string_view(bytes, static_cast<std::size_t>(got)));
    }
}

bool PersonaTerminal::wait_until(const std::function<bool()>& condition,
                                 std::chrono::milliseconds timeout) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        pump(0);
        if (condition()) {
            return true;
        }
        if (std::chrono::steady_clock::now() >= until) {
            return false;
        }
        pump(20);
    }
}

std::string PersonaTerminal::row_text(int row) const {
    std::string text;
    for (int column = 1; column <= model_.columns(); ++column) {
        const char32_t character = model_.cell(row, column).character;
        text += character < 0x80 ? static_cast<char>(character) : '?';
    }
    return text;
}

std::string PersonaTerminal::screen_text() const {
    std::string text;
    for (int row = 1; row <= model_.rows(); ++row) {
        text += row_text(row) + "\n";
    }
    return text;
}

bool PersonaTerminal::shows(int row, int column, std::string_view text) {
    return wait_until([&] {
        return row_text(row).substr(static_cast<std::size_t>(column - 1), text.size()) == text;
    });
}

bool PersonaTerminal::received(std::string_view bytes) const {
    return output_.find(bytes) != std::string::npos;
}

pid_t PersonaTerminal::program_pid() const {
    return child_of(shell_);
}

std::string PersonaTerminal::exit_status(std::chrono::milliseconds timeout) {
    if (!wait_until([&] { return fs::exists(directory_ / "status"); }, timeout)) {
        return "";
    }
    std::string status = read_whole_file(directory_ / "status");
    while (!status.empty() && status.back() == '\n') {
        status.pop_back();
    }
    return status;
}

termios PersonaTerminal::modes() const {
    termios now{};
    tcgetattr(slave_, &now);
    return now;
}

void PersonaTerminal::press(std::string_view key) {
    send(encode(key));
}

// How the key goes out: under kitty's flags 25 every key is an escape code with Num Lock on;
// otherwise the legacy bytes of the persona in the modes the program set. xterm sends the
// keypad's own sequences in application keypad mode; kitty without the protocol and VTE with
// NumLock on send the keypad's characters.
std::string PersonaTerminal::encode(std::string_view key) const {
    struct KeyBytes {
        std::string_view key, bytes;
    };
    static constexpr KeyBytes kitty_keys[] = {
        {"KP+", "\x1b[57413;129;43u"}, {"KP-", "\x1b[57412;129;45u"}, {"+", "\x1b[61;130;43u"},
        {"-", "\x1b[45;129;45u"},      {"Enter", "\x1b[13;129u"},     {"Esc", "\x1b[27;129u"},
        {"Up", "\x1b[1;129A"},         {"Down", "\x1b[1;129B"},       {"Right", "\x1b[1;129C"},
        {"F2", "\x1b[1;129Q"},         {"F10", "\x1b[21;129~"},       {"LF", "\n"},
    };
    static constexpr KeyBytes xterm_keypad[] = {{"KP+", "\x1bOk"}, {"KP-", "\x1bOm"}};
    static constexpr KeyBytes application_cursor[] = {
        {"Up", "\x1bOA"}, {"Down", "\x1bOB"}, {"Right", "\x1bOC"}};
    static constexpr KeyBytes legacy_keys[] = {
        {"KP+", "+"},        {"KP-", "-"},       {"Enter", "\r"},     {"Esc", "\x1b"},
        {"Up", "\x1b[A"},    {"Down", "\x1b[B"}, {"Right", "\x1b[C"}, {"F2", "\x1bOQ"},
        {"F10", "\x1b[21~"}, {"LF", "\n"},
    };
    const auto find = [key](std::span<const KeyBytes> table) -> std::optional<std::string> {
        for (const KeyBytes& entry : table) {
            if (entry.key == key) {
                return std::string(entry.bytes);
            }
        }
        return std::nullopt;
    };
    if (persona_ == Persona::kitty && kitty_flags() == kitty_all_keys_with_text) {
        const std::string letter = std::to_string(static_cast<int>(key.front()));
        return find(kitty_keys).value_or("\x1b[" + letter + ";129;" + letter + "u");
    }
    if (persona_ == Persona::xterm && application_keypad_) {
        if (auto bytes = find(xterm_keypad)) {
            return *bytes;
        }
    }
    if (application_cursor_) {
        if (auto bytes = find(application_cursor)) {
            return *bytes;
        }
    }
    return find(legacy_keys).value_or(std::string(key));
}

}  // namespace trasfo::e2e
