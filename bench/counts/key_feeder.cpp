// Runs a command on a pseudo-terminal of 80x25 and types it a script of keys as xterm sends
// them, one key at a time (or, for a burst kind, a few keys in one write): each waits until the
// program has read the one before and sits idle again, blocked in poll or read with nothing
// left to read. Then Esc, a second one if the first left the workshop, and the command's own
// exit status is ours. What the program writes
// is read and thrown away.
//
// trasfo_key_feeder KIND COUNT -- COMMAND [ARGUMENT...]
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

struct Key {
    std::string_view bytes;  // with cursor keys and keypad in application mode
    int weight;              // how often it comes in its script, out of the sum of the weights
};

constexpr Key right{"\x1bOC", 20}, left{"\x1bOD", 20}, keypad_plus{"\x1bOk", 8},
    keypad_minus{"\x1bOm", 8}, down{"\x1bOB", 16}, up{"\x1bOA", 16}, page_up{"\x1b[5~", 5},
    page_down{"\x1b[6~", 5}, enter{"\r", 2}, f2{"\x1bOQ", 1};

// The kinds of key measured, each a script of its own. "mixed" is the mix of the terminal bytes
// benchmark; "unchanged" steps the first secondary's voltage down against its bound, where
// after the first few keys nothing changes; "mixed_burst" is the mix typed ten keys at a time,
// as a key held down or a paste sends them. The workshop's kinds run the bench (--officina):
// "workshop_cores" steps the core by Up and Down, "workshop_stack" the stack by Right and Left,
// both after an F2 that opens the workshop; "workshop_f2" goes in and out of it.
struct Kind {
    std::string_view name;
    std::vector<Key> keys;
    bool random;                    // drawn by weight from a fixed seed, else taken in turn
    int together = 1;               // keys typed in one write
    std::vector<Key> prelude = {};  // typed first, as many in every run
};

const std::vector<Key> mixed_keys = {right, left,    keypad_plus, keypad_minus, down,
                                     up,    page_up, page_down,   enter};

const std::array<Kind, 10> kinds = {{
    {"mixed", mixed_keys, true},
    {"mixed_burst", mixed_keys, true, 10},
    {"value_steps", {right, left, keypad_plus, right, keypad_minus, left}, false},
    {"field_moves",
     {down, down, down, down, down, down, down, down, up, up, up, up, up, up, up, up},
     false},
    {"extra_watts", {page_up, page_up, page_down}, false},
    {"unchanged", {keypad_minus}, false},
    {"workshop_cores", {up, up, down, down}, false, 1, {f2}},
    {"workshop_stack", {right, right, left, left}, false, 1, {f2}},
    {"workshop_f2", {f2}, false},
    {"none", {}, false},
}};

std::vector<std::string_view> make_script(const Kind& kind, int count) {
    std::vector<std::string_view> script;
    if (kind.keys.empty()) {
        return script;
    }
    int total_weight = 0;
    for (const Key& key : kind.keys) {
        total_weight += key.weight;
    }
    std::uint32_t state = 2463534242u;
    for (int i = 0; i < count; ++i) {
        if (!kind.random) {
            script.push_back(kind.keys[static_cast<std::size_t>(i) % kind.keys.size()].bytes);
            continue;
        }
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        int pick = static_cast<int>(state % static_cast<std::uint32_t>(total_weight));
        for (const Key& key : kind.keys) {
            if (pick < key.weight) {
                script.push_back(key.bytes);
                break;
            }
            pick -= key.weight;
        }
    }
    return script;
}

class Feeder {
  public:
    Feeder(int master, int slave, pid_t child) : master_(master), slave_(slave), child_(child) {}

    // Reads what the program wrote; false once its side has closed.
    bool drain() {
        char buffer[65536];
        for (;;) {
            const ssize_t got = read(master_, buffer, sizeof buffer);
            if (got > 0) {
                written_ += static_cast<std::size_t>(got);
                continue;
            }
            return got < 0 && (errno == EAGAIN || errno == EINTR);
        }
    }

    std::size_t written() const { return written_; }

    // Blocked in a wait for input (poll, select, or a read of the terminal) with nothing left
    // on the terminal to read.
    bool idle() const {
        if (waiting_input() != 0) {
            return false;
        }
        const std::string program = std::to_string(watched());
        std::ifstream file("/proc/" + program + "/task/" + program + "/syscall");
        std::string number, first_argument;
        file >> number >> first_argument;
        if (number == "7" || number == "271" || number == "23" || number == "270") {
            return true;  // poll, ppoll, select, pselect6
        }
        return number == "0" && first_argument == "0x0";  // read of the terminal
    }

    int waiting_input() const {
        int waiting = 0;
        return ioctl(slave_, FIONREAD, &waiting) == 0 ? waiting : -1;
    }

    // The program itself: the command, or the process it runs under a tracer such as strace.
    pid_t watched() const {
        pid_t process = child_;
        for (;;) {
            const std::string name = std::to_string(process);
            std::ifstream children("/proc/" + name + "/task/" + name + "/children");
            pid_t first = 0;
            if (!(children >> first) || first <= 0) {
                return process;
            }
            process = first;
        }
    }

    long reads() const {
        std::ifstream file("/proc/" + std::to_string(watched()) + "/io");
        std::string name;
        long value = 0;
        while (file >> name >> value) {
            if (name == "syscr:") {
                return value;
            }
        }
        return -1;
    }

    // Waits, reading the output, until the condition holds; false when the program went away
    // or the time ran out.
    template <typename Condition>
    bool wait_until(Condition condition, std::chrono::seconds patience) {
        const auto deadline = Clock::now() + patience;
        while (Clock::now() < deadline) {
            if (!drain()) {
                return false;
            }
            if (condition()) {
                return true;
            }
            pollfd readable{master_, POLLIN, 0};
            poll(&readable, 1, 1);
        }
        std::fputs("trasfo_key_feeder: the program did not settle in time\n", stderr);
        return false;
    }

    bool type(std::string_view bytes) {
        while (!bytes.empty()) {
            const ssize_t written = write(master_, bytes.data(), bytes.size());
            if (written < 0 && (errno == EINTR || errno == EAGAIN)) {
                drain();
                continue;
            }
            if (written <= 0) {
                return false;
            }
            bytes.remove_prefix(static_cast<std::size_t>(written));
        }
        return true;
    }

    // Types a key and waits until the program has read it and waits for the next one.
    bool press(std::string_view bytes, std::chrono::seconds patience) {
        const long reads_before = reads();
        if (!type(bytes)) {
            return false;
        }
        return wait_until([&] { return waiting_input() > 0 || reads() != reads_before; },
                          patience) &&
               wait_until([&] { return idle(); }, patience);
    }

    // Idle for a while at a stretch: start-up is over, answers to any queries given up.
    bool settle(std::chrono::milliseconds stretch, std::chrono::seconds patience) {
        auto idle_since = Clock::now();
        bool was_idle = false;
        return wait_until(
            [&] {
                if (!idle() || written_ == 0) {
                    was_idle = false;
                    return false;
                }
                if (!was_idle) {
                    was_idle = true;
                    idle_since = Clock::now();
                }
                return Clock::now() - idle_since >= stretch;
            },
            patience);
    }

    int finish(std::chrono::seconds patience) {
        const auto deadline = Clock::now() + patience;
        while (Clock::now() < deadline) {
            drain();
            int status = 0;
            const pid_t ended = waitpid(child_, &status, WNOHANG);
            if (ended == child_) {
                child_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(1ms);
        }
        std::fputs("trasfo_key_feeder: the program did not end after Esc\n", stderr);
        return 124;
    }

    ~Feeder() {
        if (child_ > 0) {
            kill(child_, SIGKILL);
            waitpid(child_, nullptr, 0);
        }
    }

  private:
    int master_;
    int slave_;
    pid_t child_;
    std::size_t written_ = 0;
};

void prepare_environment() {
    setenv("TERM", "xterm-256color", 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    // Nothing of the caller's terminal or settings may change what is measured: COLORTERM
    // would bring RGB colours, the program's own variables its colours, keys or bench.
    for (const char* name : {"LINES", "COLUMNS", "ESCDELAY", "COLORTERM", "TRASFO_PIU_MENO",
                             "TRASFO_COLORI", "TRASFO_OFFICINA", "TMUX"}) {
        unsetenv(name);
    }
}

int usage(const char* program) {
    std::fprintf(stderr, "usage: %s KIND COUNT -- COMMAND [ARGUMENT...]\nkinds:", program);
    for (const Kind& kind : kinds) {
        std::fprintf(stderr, " %.*s", static_cast<int>(kind.name.size()), kind.name.data());
    }
    std::fputc('\n', stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5 || std::string_view(argv[3]) != "--") {
        return usage(argv[0]);
    }
    const Kind* kind = nullptr;
    for (const Kind& candidate : kinds) {
        if (candidate.name == argv[1]) {
            kind = &candidate;
        }
    }
    const int count = std::atoi(argv[2]);
    if (kind == nullptr || count < 0) {
        return usage(argv[0]);
    }
    std::vector<std::string_view> script;
    for (const Key& key : kind->prelude) {
        script.push_back(key.bytes);
    }
    for (const std::string_view key : make_script(*kind, count)) {
        script.push_back(key);
    }

    int master = -1, slave = -1;
    winsize window{};
    window.ws_row = 25;
    window.ws_col = 80;
    if (openpty(&master, &slave, nullptr, nullptr, &window) != 0) {
        std::perror("trasfo_key_feeder: openpty");
        return 2;
    }
    prepare_environment();
    const pid_t child = fork();
    if (child < 0) {
        std::perror("trasfo_key_feeder: fork");
        return 2;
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
        execvp(argv[4], argv + 4);
        _exit(127);
    }
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    Feeder feeder(master, slave, child);
    constexpr auto patience = std::chrono::seconds(60);
    if (!feeder.settle(300ms, patience)) {
        return 3;
    }
    const auto together = static_cast<std::size_t>(kind->together);
    for (std::size_t k = 0; k < script.size(); k += together) {
        std::string keys;
        for (std::size_t i = k; i < std::min(script.size(), k + together); ++i) {
            keys += script[i];
        }
        if (!feeder.press(keys, patience)) {
            std::fprintf(stderr, "trasfo_key_feeder: no answer to key %zu\n", k + 1);
            return 3;
        }
    }
    // Esc ends the program; in the workshop it goes back to the form first.
    constexpr int escapes_out = 2;
    for (int i = 0; i < escapes_out && feeder.press("\x1b", patience); ++i) {
    }
    return feeder.finish(patience);
}
