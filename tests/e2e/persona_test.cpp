// The program on a pseudo-terminal played by scripted terminals: kitty with its keyboard
// protocol, xterm, a VTE terminal, st and urxvt. In each, the keypad's + steps the flux density
// and the setup screen's efficiency, the main keyboard's + does so only where the terminal
// cannot tell it from the keypad's, a line feed is Enter, and the terminal is given back as it
// was.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "persona_terminal.h"

namespace trasfo::e2e {
namespace {

namespace fs = std::filesystem;

constexpr int flux_row = 5, field_column = 26;
constexpr int efficiency_row = 11, efficiency_column = 40;
constexpr int secondary_voltage_row = 7, secondary_current_row = 8;

// The state letter of /proc/<pid>/stat: 'T' for a stopped process.
char process_state(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    std::getline(stat, text);
    const auto after_name = text.rfind(')');
    return after_name != std::string::npos && after_name + 2 < text.size() ? text[after_name + 2]
                                                                           : '?';
}

struct SessionOptions {
    std::vector<std::string> command = {TRASFO_PROGRAM};
    Environment environment = {{"ESCDELAY", "25"}};
    std::string started_text = "Ingombro previsto";
    bool hold_replies = false;              // the test releases them
    std::vector<int> ignored_signals = {};  // from the program's start
};

class PersonaSession {
  public:
    explicit PersonaSession(Persona persona, const SessionOptions& options = {}) {
        static int runs = 0;
        directory_ = fs::temp_directory_path() /
                     ("trasfo-persona-" + std::to_string(getpid()) + "-" + std::to_string(++runs));
        fs::remove_all(directory_);
        fs::create_directories(directory_);
        std::ofstream(directory_ / "param.dat", std::ios::binary)
            << " 80 \r\n 1.35 \r\n 4.5 \r\n 1.3 \r\n";
        terminal_ = PersonaTerminal::start(persona, options.command, directory_,
                                           options.environment, options.ignored_signals);
        if (terminal_ == nullptr) {
            ADD_FAILURE() << "no pseudo-terminal";
            return;
        }
        if (options.hold_replies) {
            terminal_->hold_replies();
            return;
        }
        wait_for_start(options.started_text);
    }
    void wait_for_start(std::string_view text = "Ingombro previsto") {
        started_ = terminal_->wait_until(
            [&] { return terminal_->screen_text().find(text) != std::string::npos; });
        EXPECT_TRUE(started_) << terminal_->screen_text();
    }
    ~PersonaSession() {
        terminal_.reset();
        fs::remove_all(directory_);
    }
    bool started() const { return started_; }
    const fs::path& directory() const { return directory_; }
    PersonaTerminal& terminal() { return *terminal_; }

    // After the end: the terminal's modes as before, the alternate screen left, nothing pushed.
    void expect_terminal_given_back() {
        const termios before = terminal_->modes_before();
        const termios after = terminal_->modes();
        EXPECT_EQ(after.c_iflag, before.c_iflag);
        EXPECT_EQ(after.c_oflag, before.c_oflag);
        EXPECT_EQ(after.c_lflag, before.c_lflag);
        EXPECT_EQ(after.c_cflag, before.c_cflag);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(after.c_cc), NCCS),
                  std::string(reinterpret_cast<const char*>(before.c_cc), NCCS));
        EXPECT_FALSE(terminal_->alternate_screen());
        EXPECT_EQ(terminal_->pushed_on_main(), 0u);
        for (std::size_t pushed : terminal_->pushed_when_leaving()) {
            EXPECT_EQ(pushed, 0u) << "the keyboard protocol left pushed";
        }
    }

  private:
    fs::path directory_;
    std::unique_ptr<PersonaTerminal> terminal_;
    bool started_ = false;
};

class EveryPersona : public ::testing::TestWithParam<Persona> {};

// Where main + steps, it takes the value up; where it does not, the keypad's - after it takes the
// value down. Either ending is reached only one way.
TEST_P(EveryPersona, KeypadPlusStepsAndMainPlusWhereTheKeypadCannotBeToldApart) {
    const Persona persona = GetParam();
    const bool main_keys_step = persona != Persona::kitty && persona != Persona::xterm;
    PersonaSession session(persona);
    ASSERT_TRUE(session.started());
    PersonaTerminal& terminal = session.terminal();
    EXPECT_TRUE(terminal.shows(flux_row, field_column, "10000")) << terminal.screen_text();
    terminal.press("Up");
    terminal.press("KP+");
    EXPECT_TRUE(terminal.shows(flux_row, field_column, "10500")) << terminal.screen_text();
    terminal.press("+");
    if (main_keys_step) {
        EXPECT_TRUE(terminal.shows(flux_row, field_column, "11000")) << terminal.screen_text();
        terminal.press("KP-");
        EXPECT_TRUE(terminal.shows(flux_row, field_column, "10500")) << terminal.screen_text();
    } else {
        terminal.press("KP-");
        EXPECT_TRUE(terminal.shows(flux_row, field_column, "10000")) << terminal.screen_text();
    }

    terminal.press("s");
    EXPECT_TRUE(terminal.shows(efficiency_row, efficiency_column, " 80")) << terminal.screen_text();
    terminal.press("KP+");
    EXPECT_TRUE(terminal.shows(efficiency_row, efficiency_column, " 81")) << terminal.screen_text();
    terminal.press("+");
    if (main_keys_step) {
        EXPECT_TRUE(terminal.shows(efficiency_row, efficiency_column, " 82"));
        terminal.press("KP-");
        EXPECT_TRUE(terminal.shows(efficiency_row, efficiency_column, " 81"));
    } else {
        terminal.press("KP-");
        EXPECT_TRUE(terminal.shows(efficiency_row, efficiency_column, " 80"))
            << terminal.screen_text();
    }
    terminal.press("Esc");
    EXPECT_TRUE(terminal.shows(flux_row, field_column, main_keys_step ? "10500" : "10000"))
        << terminal.screen_text();

    // A line feed is Enter: it clears the secondary under the cursor.
    terminal.press("Down");
    EXPECT_TRUE(terminal.shows(secondary_voltage_row, field_column, "  4.0"));
    terminal.press("LF");
    EXPECT_TRUE(terminal.shows(secondary_current_row, field_column, " 0.000"))
        << terminal.screen_text();
    EXPECT_TRUE(terminal.shows(secondary_voltage_row, field_column, "  0.0"));

    terminal.press("Esc");
    EXPECT_EQ(terminal.exit_status(), "0");
    session.expect_terminal_given_back();
    EXPECT_EQ(terminal.received("\x1b[>25u"), persona == Persona::kitty);
    EXPECT_EQ(terminal.received("\x1b[?1035"), persona == Persona::xterm)
        << "xterm's own modes go to xterm alone";
}

// At a file-name prompt + and - type their characters, the keypad's and the main keyboard's,
// whatever codes they carry.
TEST_P(EveryPersona, PlusAndMinusTypeThemselvesInAName) {
    PersonaSession session(GetParam());
    ASSERT_TRUE(session.started());
    PersonaTerminal& terminal = session.terminal();
    terminal.press("m");
    ASSERT_TRUE(terminal.wait_until([&] {
        return terminal.screen_text().find("Salva dati su file: ") != std::string::npos;
    })) << terminal.screen_text();
    for (const char* key : {"a", "KP+", "+", "KP-", "-", "b", "Enter"}) {
        terminal.press(key);
    }
    EXPECT_TRUE(terminal.wait_until([&] { return fs::exists(session.directory() / "a++--b.dat"); }))
        << terminal.screen_text();
    EXPECT_TRUE(terminal.shows(1, 58, "A++--B")) << terminal.screen_text();
}

// Stopped and continued from outside (kill -STOP, then fg), the program saw no stop of its own
// and the shell had the terminal meanwhile: going on, the program's modes come back and the keys
// are read raw again, with the keyboard protocol's flags set and not pushed a second time.
TEST_P(EveryPersona, ContinuedFromOutsideTheKeysAreRawAgain) {
    PersonaSession session(GetParam());
    ASSERT_TRUE(session.started());
    PersonaTerminal& terminal = session.terminal();
    const pid_t program = terminal.program_pid();
    ASSERT_GT(program, 0);
    const std::size_t pushed = terminal.pushed_on_alternate();
    ASSERT_EQ(kill(program, SIGSTOP), 0);
    ASSERT_TRUE(terminal.wait_until([&] { return process_state(program) == 'T'; }));
    terminal.act_as_the_shell();
    ASSERT_EQ(kill(program, SIGCONT), 0);
    ASSERT_TRUE(terminal.wait_until([&] { return (terminal.modes().c_lflag & ICANON) == 0; }));
    terminal.press("Up");
    terminal.press("KP+");
    EXPECT_TRUE(terminal.shows(flux_row, field_column, "10500")) << terminal.screen_text();
    EXPECT_EQ(terminal.pushed_on_alternate(), pushed);
    if (GetParam() == Persona::kitty) {
        EXPECT_EQ(terminal.kitty_flags(), 25u) << "every key as an escape code, with its text";
    }
    terminal.press("Esc");
    EXPECT_EQ(terminal.exit_status(), "0");
    session.expect_terminal_given_back();
}

INSTANTIATE_TEST_SUITE_P(Persona, EveryPersona,
                         ::testing::Values(Persona::kitty, Persona::xterm, Persona::vte,
                                           Persona::st, Persona::urxvt),
                         [](const auto& test) { return std::string(persona_name(test.param)); });

// Under the keyboard protocol Esc is a key of its own: no escape delay to wait for.
TEST(KittyPersona, EscEndsAtOnceWhateverTheEscapeDelay) {
    PersonaSession session(Persona::kitty, {.environment = {{"ESCDELAY", "10000"}}});
    ASSERT_TRUE(session.started());
    EXPECT_TRUE(session.terminal().wait_until(
        [&] { return session.terminal().pushed_on_alternate() == 1; }));
    session.terminal().press("Esc");
    EXPECT_EQ(session.terminal().exit_status(5s), "0") << "still waiting for the escape delay";
    session.expect_terminal_given_back();
}

TEST(KittyPersona, AnEndingSignalPopsTheProtocol) {
    PersonaSession session(Persona::kitty);
    ASSERT_TRUE(session.started());
    PersonaTerminal& terminal = session.terminal();
    ASSERT_TRUE(terminal.wait_until([&] { return terminal.pushed_on_alternate() == 1; }));
    const pid_t program = terminal.program_pid();
    ASSERT_GT(program, 0);
    ASSERT_EQ(kill(program, SIGTERM), 0);
    EXPECT_EQ(terminal.exit_status(), std::to_string(128 + SIGTERM));
    ASSERT_FALSE(terminal.pushed_when_leaving().empty());
    session.expect_terminal_given_back();
}

// A stop gives the terminal back with the protocol popped; going on pushes it again, and the
// keys work as before.
TEST(KittyPersona, ASuspendPopsTheProtocolAndGoingOnPushesItAgain) {
    PersonaSession session(Persona::kitty);
    ASSERT_TRUE(session.started());
    PersonaTerminal& terminal = session.terminal();
    ASSERT_TRUE(terminal.wait_until([&] { return terminal.pushed_on_alternate() == 1; }));
    const pid_t program = terminal.program_pid();
    ASSERT_GT(program, 0);
    ASSERT_EQ(kill(program, SIGTSTP), 0);
    EXPECT_TRUE(terminal.wait_until([&] { return !terminal.alternate_screen(); }));
    ASSERT_EQ(terminal.pushed_when_leaving().size(), 1u);
    EXPECT_EQ(terminal.pushed_when_leaving().front(), 0u);
    ASSERT_TRUE(terminal.wait_until([&] { return process_state(program) == 'T'; }));
    ASSERT_EQ(kill(program, SIGCONT), 0);
    EXPECT_TRUE(terminal.wait_until(
        [&] { return terminal.alternate_screen() && terminal.pushed_on_alternate() == 1; }));
    terminal.press("Up");
    terminal.press("KP+");
    EXPECT_TRUE(terminal.shows(flux_row, field_column, "10500")) << terminal.screen_text();
    EXPECT_FALSE(terminal.received("\x1b[=25u")) << "the taking back set the modes already";
    terminal.press("Esc");
    EXPECT_EQ(terminal.exit_status(), "0");
    session.expect_terminal_given_back();
}

// Every signal whose default action ends the program, and the two that would repeat their
// fault (SIGSYS, SIGTRAP): the program dies of it, with the terminal's modes, its screen and the
// keyboard protocol as they were before it.
std::vector<int> terminating_signals() {
    std::vector<int> signals = {SIGHUP,    SIGTERM, SIGINT,    SIGQUIT, SIGUSR1, SIGUSR2,
                                SIGPIPE,   SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGPWR,
                                SIGSTKFLT, SIGIO,   SIGSYS,    SIGTRAP};
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) {
        signals.push_back(signal);
    }
    return signals;
}

std::string signal_name(int signal) {
    if (signal >= SIGRTMIN) {
        return "RTMIN" + std::to_string(signal - SIGRTMIN);
    }
    return sigabbrev_np(signal);
}

class TerminatingSignal : public ::testing::TestWithParam<int> {};

TEST_P(TerminatingSignal, GivesTheTerminalBackAndEndsTheProgramOfTheSignal) {
    PersonaSession session(Persona::kitty);
    ASSERT_TRUE(session.started());
    PersonaTerminal& terminal = session.terminal();
    ASSERT_TRUE(terminal.wait_until([&] { return terminal.pushed_on_alternate() == 1; }));
    const pid_t program = terminal.program_pid();
    ASSERT_GT(program, 0);
    ASSERT_EQ(kill(program, GetParam()), 0);
    EXPECT_EQ(terminal.exit_status(), std::to_string(128 + GetParam()));
    ASSERT_FALSE(terminal.pushed_when_leaving().empty());
    session.expect_terminal_given_back();
}

INSTANTIATE_TEST_SUITE_P(KittyPersona, TerminatingSignal,
                         ::testing::ValuesIn(terminating_signals()),
                         [](const auto& param_info) { return signal_name(param_info.param); });

// Signals ignored from the start, as under nohup, stay ignored.
TEST(KittyPersona, SignalsIgnoredFromTheStartStayIgnored) {
    PersonaSession session(Persona::kitty, {.ignored_signals = {SIGHUP, SIGUSR1, SIGPIPE}});
    ASSERT_TRUE(session.started());
    PersonaTerminal& terminal = session.terminal();
    const pid_t program = terminal.program_pid();
    ASSERT_GT(program, 0);
    for (const int signal : {SIGHUP, SIGUSR1, SIGPIPE}) {
        ASSERT_EQ(kill(program, signal), 0);
    }
    terminal.press("Up");
    terminal.press("KP+");
    EXPECT_TRUE(terminal.shows(flux_row, field_column, "10500")) << terminal.screen_text();
    terminal.press("Esc");
    EXPECT_EQ(terminal.exit_status(), "0");
    session.expect_terminal_given_back();
}

// The program ends on a cleared screen. Where the description has a screen for the program,
// which goes as the program leaves, it is cleared in the terminal's default colours: tmux's
// description cannot erase in a colour, and a clear in the program's black would take a space
// for each of the 2,000 cells. The Linux console keeps the clear in sight, in light grey on
// black.
TEST(VtePersona, TheLastClearCostsNoMoreThanAClearAndStaysBlackWhereItStaysInSight) {
    struct Case {
        const char* terminal_type;
        int background;  // of the cleared cells; -1 is the terminal's default
    };
    for (const Case& terminal :
         {Case{"xterm-256color", -1}, Case{"tmux-256color", -1}, Case{"linux", 0}}) {
        SCOPED_TRACE(terminal.terminal_type);
        PersonaSession session(
            Persona::vte, {.environment = {{"ESCDELAY", "25"}, {"TERM", terminal.terminal_type}}});
        ASSERT_TRUE(session.started());
        PersonaTerminal& session_terminal = session.terminal();
        const std::size_t before = session_terminal.received_count();
        session_terminal.press("Esc");
        EXPECT_EQ(session_terminal.exit_status(), "0");
        EXPECT_LT(session_terminal.received_count() - before, 200u);
        for (const auto& [row, column] : {std::pair{1, 1}, std::pair{13, 40}, std::pair{25, 80}}) {
            EXPECT_EQ(session_terminal.cell(row, column).character, U' ');
            EXPECT_EQ(session_terminal.cell(row, column).background, terminal.background);
        }
    }
}

// Keys typed while the terminal's replies are on their way wait behind them, in order.
TEST(SlowPersona, KeysTypedDuringTheQueriesAreKept) {
    PersonaSession session(Persona::vte, {.hold_replies = true});
    PersonaTerminal& terminal = session.terminal();
    ASSERT_TRUE(terminal.wait_until([&] { return terminal.received("\x1b[c"); }));
    terminal.press("Down");
    terminal.press("Right");
    terminal.release_replies();
    session.wait_for_start();
    EXPECT_TRUE(terminal.shows(secondary_current_row, field_column, " 0.800"))
        << terminal.screen_text();
}

// xterm's replies in two pieces, the second late: the version's tail would open the save
// prompt, and the attributes' Esc alone would end the program. Over SSH the program waits
// longer for them.
TEST(SlowPersona, RepliesInPiecesAreStillReplies) {
    const std::size_t version_reply_length = std::string_view("\x1bP>|XTerm(379)\x1b\\").size();
    const struct {
        std::string_view what;
        std::size_t cut;
        std::chrono::milliseconds gap;
        Environment environment;
    } cases[] = {
        {"the version's tail late", 7, 40ms, {{"ESCDELAY", "25"}}},
        {"the attributes' Esc alone", version_reply_length + 1, 40ms, {{"ESCDELAY", "25"}}},
        {"the attributes' Esc alone over SSH",
         version_reply_length + 1,
         300ms,
         {{"ESCDELAY", "25"}, {"SSH_CONNECTION", "192.0.2.7 50022 192.0.2.1 22"}}},
    };
    for (const auto& [what, cut, gap, environment] : cases) {
        SCOPED_TRACE(what);
        PersonaSession session(Persona::xterm, {.environment = environment, .hold_replies = true});
        PersonaTerminal& terminal = session.terminal();
        ASSERT_TRUE(terminal.wait_until([&] { return terminal.received("\x1b[c"); }));
        terminal.release_replies_in_pieces(cut, gap);
        session.wait_for_start();
        terminal.press("Up");
        terminal.press("KP+");
        EXPECT_TRUE(terminal.shows(flux_row, field_column, "10500")) << terminal.screen_text();
        EXPECT_EQ(terminal.screen_text().find("Salva dati"), std::string::npos)
            << terminal.screen_text();
        terminal.press("Esc");
        EXPECT_EQ(terminal.exit_status(), "0");
    }
}

// Replies that come after the program stopped waiting for them are never keys: xterm's version
// reply would read as Alt+P and typed text, and its "m" would open the save prompt.
TEST(SlowPersona, LateRepliesAreSwallowed) {
    PersonaSession session(Persona::xterm, {.hold_replies = true});
    PersonaTerminal& terminal = session.terminal();
    session.wait_for_start();
    terminal.release_replies();
    terminal.press("Up");
    terminal.press("KP+");
    EXPECT_TRUE(terminal.shows(flux_row, field_column, "10500")) << terminal.screen_text();
    EXPECT_EQ(terminal.screen_text().find("Salva dati"), std::string::npos)
        << terminal.screen_text();
    terminal.press("Esc");
    EXPECT_EQ(terminal.exit_status(), "0");
    session.expect_terminal_given_back();
}

// A command and a crash give the terminal back with the protocol popped too; after the command
// it is pushed again.
TEST(KittyPersona, ACommandAndACrashPopTheProtocol) {
    PersonaSession session(Persona::kitty,
                           {.command = {KEYSHOW_PROGRAM, "true"}, .started_text = "Esc: fine"});
    ASSERT_TRUE(session.started());
    PersonaTerminal& terminal = session.terminal();
    ASSERT_TRUE(terminal.wait_until([&] { return terminal.pushed_on_alternate() == 1; }));
    terminal.press("F2");
    EXPECT_TRUE(terminal.wait_until([&] { return terminal.pushed_when_leaving().size() == 1; }));
    EXPECT_TRUE(terminal.wait_until(
        [&] { return terminal.alternate_screen() && terminal.pushed_on_alternate() == 1; }));
    terminal.press("s");
    EXPECT_TRUE(terminal.wait_until([&] {
        return terminal.screen_text().find("car=115 scan=031") != std::string::npos;
    })) << terminal.screen_text();
    terminal.press("F10");
    const std::string status = terminal.exit_status();
    EXPECT_NE(status, "0");
    EXPECT_NE(status, "");
    EXPECT_EQ(terminal.pushed_when_leaving().size(), 2u);
    session.expect_terminal_given_back();
}

}  // namespace
}  // namespace trasfo::e2e
