// The console's real terminal in tmux: keys from real key presses, the screen as a terminal
// shows it, and the terminal given back as it was.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "support/child_process.h"
#include "support/temporary_directory.h"
#include "tmux_session.h"

namespace trasfo::e2e {
namespace {

using trasfo::testing::child_of;
using trasfo::testing::read_whole_file;

namespace fs = std::filesystem;

// tmux's view of the terminal modes that the program changes and must give back.
constexpr std::string_view terminal_modes =
    "alternate=#{alternate_on} keypad=#{keypad_flag} cursor_keys=#{keypad_cursor_flag} "
    "cursor=#{cursor_flag} mouse=#{mouse_any_flag}";

using Environment = std::vector<std::pair<std::string, std::string>>;

// keyshow under sh -c, which notes the terminal settings before and after it and its exit
// status, and waits for Enter before starting it so that the modes before can be read.
class Keyshow {
  public:
    // The process id and the run counter keep directories apart between test processes and within
    // one. A failure on the way returns early with started_ still false, and session_ may then be
    // null, so a test must assert started() before it uses the session.
    explicit Keyshow(Environment environment = {}, std::vector<std::string> arguments = {}) {
        static int runs = 0;
        directory_ = fs::temp_directory_path() /
                     ("trasfo-keyshow-" + std::to_string(getpid()) + "-" + std::to_string(++runs));
        fs::remove_all(directory_);
        fs::create_directories(directory_);
        SessionOptions options;
        options.directory = directory_;
        options.environment = std::move(environment);
        // "sh" becomes $0 and the program $1, so "$@" runs keyshow with the arguments appended
        // below. The exit status is saved before stty can overwrite $?, and it gets its final name
        // last: once "status" exists, stty.after is complete too. The closing sleep keeps the pane
        // alive, so its modes can still be read after keyshow has ended.
        options.command = {"/bin/sh", "-c",
                           "stty -g > stty.before; read go; \"$@\"; echo $? > status.tmp; "
                           "stty -g > stty.after; mv status.tmp status; exec sleep 86400",
                           "sh", KEYSHOW_PROGRAM};
        options.command.insert(options.command.end(), arguments.begin(), arguments.end());
        std::string error;
        session_ = TmuxSession::start(options, &error);
        if (session_ == nullptr) {
            ADD_FAILURE() << error << " (tmux is needed for these tests)";
            return;
        }
        if (!TmuxSession::wait_until([&] { return fs::exists(directory_ / "stty.before"); })) {
            ADD_FAILURE() << "the shell did not start";
            return;
        }
        // Read while the shell still waits in its read, thus before keyshow has changed anything.
        modes_before_ = session_->display(terminal_modes);
        session_->send_keys({"Enter"});
        // The help row is the last thing draw_frame() prints, so the frame is there when this text
        // is.
        started_ = session_->wait_for_text("Esc: fine");
        EXPECT_TRUE(started_) << "keyshow did not start:\n" << screen();
    }
    // The session goes first, since its shell works in this directory.
    ~Keyshow() {
        session_.reset();
        fs::remove_all(directory_);
    }

    bool started() const { return started_; }
    // Needs a session that started; it is null when tmux could not be run.
    TmuxSession& session() { return *session_; }
    const fs::path& directory() const { return directory_; }
    std::string screen() { return session_ ? session_->screen_text() : ""; }

    // Presses a key and waits until keyshow shows it as its next keystroke.
    std::string press(const std::vector<std::string>& keys) {
        session_->send_keys(keys);
        return await_next_keystroke();
    }
    std::string type(std::string_view text) {
        session_->send_text(text);
        return await_next_keystroke();
    }
    std::string send_hex(const std::vector<std::string>& bytes) {
        // With -H tmux sends the given hexadecimal bytes as they are, so a test can feed in
        // sequences that no tmux key name stands for. All bytes together must make one keystroke,
        // as one is awaited.
        std::vector<std::string> arguments = {"send-keys", "-H"};
        arguments.insert(arguments.end(), bytes.begin(), bytes.end());
        session_->tmux(arguments);
        return await_next_keystroke();
    }

    // The last keystroke's line: "car=043 scan=078".
    std::string await_next_keystroke() {
        // keyshow numbers its keystrokes from 1, so with keys_ at 0 this waits for "#001". The
        // padding works for up to 999 keystrokes in one run.
        const std::string number = "#" + std::string(3 - std::to_string(keys_ + 1).size(), '0') +
                                   std::to_string(keys_ + 1);
        // Rows of older keys have no border, so the border in the pattern makes the match hold for
        // the framed line alone. It is looked for in UTF-8, which is why the test with LANG=C
        // reads cells and presses no keys.
        if (!session_->wait_for_text("\xe2\x95\x91 " + number)) {  // after the frame's left side
            return "nothing shown:\n" + screen();
        }
        // Counted once seen: after a wait that failed, the next call looks for the same number
        // again.
        ++keys_;
        const auto lines = session_->screen_lines();
        // lines[3] is screen row 4. The offset counts bytes: three for the border in UTF-8 and six
        // for " #000 ", so 9, followed by the 16 characters of "car=043 scan=078".
        return lines.size() > 3 ? lines[3].substr(std::string("\xe2\x95\x91 #000 ").size(), 16)
                                : "";
    }

    // Waits until keyshow has ended and tells its exit status.
    std::string exit_status() {
        // The file is renamed into place after everything else is written, so its presence is
        // enough. On a timeout the returned text can't be mistaken for a status number.
        if (!TmuxSession::wait_until([&] { return fs::exists(directory_ / "status"); })) {
            return "still running";
        }
        std::string status = read_whole_file(directory_ / "status");
        while (!status.empty() && status.back() == '\n') {
            status.pop_back();
        }
        return status;
    }

    // After the end: the terminal as the shell had it before keyshow.
    void expect_terminal_given_back() {
        // Call this after exit_status(), which waits until stty.after is written. tmux tells the
        // screen's modes, such as the alternate screen and the cursor, while stty tells the
        // terminal driver's settings; a program can restore one and forget the other.
        EXPECT_EQ(session_->display(terminal_modes), modes_before_);
        EXPECT_EQ(read_whole_file(directory_ / "stty.after"),
                  read_whole_file(directory_ / "stty.before"));
    }

    // The process that runs keyshow: the shell's child.
    pid_t keyshow_pid() { return child_of(session_->pane_pid()); }

  private:
    fs::path directory_;
    std::unique_ptr<TmuxSession> session_;
    std::string modes_before_;
    bool started_ = false;
    // Keystrokes seen so far, in step with keyshow's own numbering. Keys sent straight through
    // session() are not counted, so a test that mixes both ways must collect those with
    // await_next_keystroke() before it calls press().
    int keys_ = 0;
};

TEST(RealTerminal, KeysGiveTheirPcCodes) {
    Keyshow keyshow;
    ASSERT_TRUE(keyshow.started());
    const struct {
        std::string key;
        std::string shown;
    } cases[] = {
        {"KP+", "car=043 scan=078"},     {"KP-", "car=045 scan=074"},
        {"KP8", "car=056 scan=072"},     {"KP2", "car=050 scan=080"},
        {"KPEnter", "car=013 scan=028"}, {"C-Up", "car=000 scan=141"},
        {"C-Down", "car=000 scan=145"},  {"F1", "car=000 scan=059"},
        {"PPage", "car=000 scan=073"},   {"NPage", "car=000 scan=081"},
        {"Up", "car=000 scan=072"},      {"Down", "car=000 scan=080"},
        {"Left", "car=000 scan=075"},    {"Right", "car=000 scan=077"},
        {"Enter", "car=013 scan=028"},   {"s", "car=115 scan=031"},
        {"S", "car=083 scan=031"},       {"C-s", "car=019 scan=031"},
        {"M-s", "car=000 scan=031"},     {"M-S", "car=000 scan=031"},
        {"+", "car=043 scan=078"},       {"-", "car=045 scan=074"},
        {"C-q", "car=017 scan=016"},     {"C-c", "car=003 scan=046"},
        {"C-z", "car=026 scan=044"},     {"C-\\", "car=028 scan=043"},
        {"BSpace", "car=008 scan=014"},  {"IC", "car=000 scan=082"},
        {"DC", "car=000 scan=083"},      {"Home", "car=000 scan=071"},
        {"End", "car=000 scan=079"},     {"F4", "car=000 scan=062"},
    };
    for (const auto& [key, shown] : cases) {
        EXPECT_EQ(keyshow.press({key}), shown) << key;
    }
}

TEST(RealTerminal, KeysTypedAheadComeInOrder) {
    Keyshow keyshow;
    ASSERT_TRUE(keyshow.started());
    // Sent in one go without waiting between keys, so keyshow has to take them from its pending
    // input one by one, the multi-byte sequences among them.
    keyshow.session().send_keys({"s", "KP+", "C-Up", "l", "KP-", "F1", "m", "C-s", "M-f"});
    ASSERT_TRUE(keyshow.session().wait_for_text("#009"));
    const auto lines = keyshow.session().screen_lines();
    const std::string expected[] = {"#008 car=019 scan=031", "#007 car=109 scan=050",
                                    "#006 car=000 scan=059", "#005 car=045 scan=074",
                                    "#004 car=108 scan=038", "#003 car=000 scan=141",
                                    "#002 car=043 scan=078", "#001 car=115 scan=031"};
    // The newest key is inside the frame, after the border, hence find() here; the history rows
    // start at column 1 and are compared from their beginning.
    EXPECT_NE(lines[3].find("#009 car=000 scan=033"), std::string::npos) << lines[3];
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        // History starts on screen row 10, which is lines[9], newest first: #008 is at lines[9]
        // and #001 at lines[16].
        EXPECT_EQ(lines[9 + i].substr(0, 21), expected[i]);
    }
}

// The character is the code page 437 byte, 138 for è and 151 for ù, with scan code 0. A character
// outside the code page still counts as a keystroke, with both codes 0.
TEST(RealTerminal, CharactersTypedAsUtf8BecomeCodePage437) {
    Keyshow keyshow;
    ASSERT_TRUE(keyshow.started());
    EXPECT_EQ(keyshow.type("è"), "car=138 scan=000");
    EXPECT_EQ(keyshow.type("ù"), "car=151 scan=000");
    EXPECT_EQ(keyshow.type("€"), "car=000 scan=000") << "code page 437 lacks it";
}

// 78 and 74 are the scan codes of the keypad's + and -, so the main keys must be reported as if
// they were the keypad's.
TEST(RealTerminal, MainPlusAndMinusStepWhenTheSettingAsks) {
    Keyshow keyshow(Environment{{"TRASFO_PIU_MENO", "tastiera"}});
    ASSERT_TRUE(keyshow.started());
    EXPECT_EQ(keyshow.press({"+"}), "car=043 scan=078");
    EXPECT_EQ(keyshow.press({"-"}), "car=045 scan=074");
    EXPECT_EQ(keyshow.press({"KP+"}), "car=043 scan=078");
}

// If the leading 1b were taken for the Esc key, keyshow would end; if the rest were taken as text,
// extra keystrokes would follow. The final s must come as the very next number, which rules out
// both.
TEST(RealTerminal, UnknownSequencesAreNoEsc) {
    Keyshow keyshow;
    ASSERT_TRUE(keyshow.started());
    EXPECT_EQ(keyshow.send_hex({"1b", "5b", "39", "39", "7e"}), "car=000 scan=000");  // CSI 99 ~
    EXPECT_EQ(keyshow.send_hex({"1b", "5b", "35", "37", "34", "31", "33", "75"}),
              "car=043 scan=078");  // the kitty protocol's keypad +
    EXPECT_EQ(keyshow.press({"s"}), "car=115 scan=031") << "still running";
}

// The Linux console's keypad: minus where xterm has F4, plus as ESC O l.
TEST(RealTerminal, LinuxConsoleKeypad) {
    // The bytes are given raw because these are the Linux console's sequences, whatever tmux would
    // send for the key names. The last two are ESC O M for the keypad's Enter and ESC [ [ A for
    // F1.
    Keyshow keyshow(Environment{{"TERM", "linux"}});
    ASSERT_TRUE(keyshow.started());
    EXPECT_EQ(keyshow.send_hex({"1b", "4f", "53"}), "car=045 scan=074");
    EXPECT_EQ(keyshow.send_hex({"1b", "4f", "6c"}), "car=043 scan=078");
    EXPECT_EQ(keyshow.send_hex({"1b", "4f", "4d"}), "car=013 scan=028");
    EXPECT_EQ(keyshow.send_hex({"1b", "5b", "5b", "41"}), "car=000 scan=059");
}

// PC colour numbers are not ANSI numbers: PC 1 blue is ANSI 4, PC 14 yellow bright ANSI 3,
// PC 11 light cyan bright ANSI 6; black is painted, not left to the terminal's default.
TEST(RealTerminal, FrameInColourWithSixteenColours) {
    Keyshow keyshow;
    ASSERT_TRUE(keyshow.started());
    // Before a first key the framed line is blank; this puts the # there that is checked below.
    keyshow.press({"s"});
    const auto cells = keyshow.session().screen_cells();
    ASSERT_GE(cells.size(), 25u);
    // Cells count from 0, so screen row r and column c are cells[r - 1][c - 1]. Bright colours are
    // the ANSI number plus 8: yellow is 3 + 8 = 11 and light cyan 6 + 8 = 14.
    const PaneCell& corner = cells[0][0];
    EXPECT_EQ(corner.character, "╔");
    EXPECT_EQ(corner.foreground, 11);
    EXPECT_EQ(corner.background, 4);
    EXPECT_EQ(cells[0][79].character, "╗");
    EXPECT_EQ(cells[6][79].character, "╝");
    EXPECT_EQ(cells[0][11].character, "│");
    const PaneCell& key_text = cells[3][2];
    EXPECT_EQ(key_text.character, "#");
    EXPECT_EQ(key_text.foreground, 14);
    EXPECT_EQ(key_text.background, 4);
    const PaneCell& help = cells[7][0];
    EXPECT_EQ(help.character, "E");
    EXPECT_EQ(help.foreground, 7);
    EXPECT_EQ(help.background, 0);
    EXPECT_EQ(cells[24][79].background, 0) << "the bottom-right cell is painted too";
    // With sixteen colours the brightness is in the colour number, so bold must stay off.
    EXPECT_FALSE(corner.bold);
}

// With eight colours there is no number 11 for yellow: it becomes 3 with bold on. Light grey is
// not a bright colour, so the help row stays a plain 7.
TEST(RealTerminal, BrightColoursAreBoldWithEightColours) {
    Keyshow keyshow(Environment{{"TERM", "xterm"}});
    ASSERT_TRUE(keyshow.started());
    const auto cells = keyshow.session().screen_cells();
    ASSERT_GE(cells.size(), 8u);
    EXPECT_EQ(cells[0][0].character, "╔");
    EXPECT_EQ(cells[0][0].foreground, 3);
    EXPECT_EQ(cells[0][0].background, 4);
    EXPECT_TRUE(cells[0][0].bold);
    EXPECT_EQ(cells[7][0].foreground, 7);
    EXPECT_EQ(cells[7][0].background, 0);
    EXPECT_FALSE(cells[7][0].bold);
}

// In the line-drawing set the letters l, q and x stand for the upper left corner, the horizontal
// and the vertical line. The same set has a corner at k, so the title's k also shows that the
// terminal has gone back to plain text after the border.
TEST(RealTerminal, FramesUseLineDrawingOutsideUtf8) {
    Keyshow keyshow(Environment{{"LANG", "C"}, {"LC_ALL", "C"}});
    ASSERT_TRUE(keyshow.started());
    const auto cells = keyshow.session().screen_cells();
    ASSERT_GE(cells.size(), 8u);
    EXPECT_TRUE(cells[0][0].line_drawing);
    EXPECT_EQ(cells[0][0].character, "l");
    EXPECT_EQ(cells[0][1].character, "q");
    EXPECT_EQ(cells[1][0].character, "x");
    EXPECT_EQ(cells[0][11].character, "x") << "single and double lines alike";
    EXPECT_FALSE(cells[0][3].line_drawing);
    EXPECT_EQ(cells[0][3].character, "k") << "the k of keyshow";
}

TEST(RealTerminal, EscEndsAndGivesTheTerminalBack) {
    Keyshow keyshow;
    ASSERT_TRUE(keyshow.started());
    keyshow.press({"s"});
    // Sent through session() because keyshow leaves its loop before it shows Esc, so press() would
    // wait for a line that does not come.
    keyshow.session().send_keys({"Escape"});
    EXPECT_EQ(keyshow.exit_status(), "0");
    keyshow.expect_terminal_given_back();
}

class EndingSignal : public ::testing::TestWithParam<int> {};

TEST_P(EndingSignal, RestoresTheTerminalAndDiesOfTheSignal) {
    const int signal = GetParam();
    Keyshow keyshow;
    ASSERT_TRUE(keyshow.started());
    const pid_t pid = keyshow.keyshow_pid();
    // kill() takes 0 and negative values as process groups, and 0 would signal the test's own
    // group.
    ASSERT_GT(pid, 0);
    ASSERT_EQ(kill(pid, signal), 0);
    // The shell reports death by a signal as 128 plus its number, so SIGTERM, 15, gives "143". A
    // program that restored the terminal and then returned 0 would fail here.
    EXPECT_EQ(keyshow.exit_status(), std::to_string(128 + signal));
    keyshow.expect_terminal_given_back();
}

INSTANTIATE_TEST_SUITE_P(RealTerminal, EndingSignal,
                         ::testing::Values(SIGHUP, SIGTERM, SIGINT, SIGQUIT),
                         [](const auto& param_info) {
                             // Names the cases by the signal without its prefix, such as HUP or
                             // TERM, so a failure tells which signal it was.
                             return std::string(sigabbrev_np(param_info.param));
                         });

// A stop from outside (kill -TSTP: Ctrl+Z is a key here) gives the terminal to a shell with job
// control; fg brings the screen back whole, and the keys work again.
TEST(RealTerminal, AStopGivesTheTerminalToTheShellUntilFg) {
    const fs::path directory =
        fs::temp_directory_path() / ("trasfo-stop-" + std::to_string(getpid()));
    fs::create_directories(directory);
    SessionOptions options;
    options.directory = directory;
    // The Keyshow class runs a script under sh -c, where there is no job control to use fg with.
    // This needs an interactive bash, without its start-up files so that the prompt stays the one
    // set below.
    options.command = {"/bin/bash", "--norc", "--noprofile", "-i"};
    options.environment = {{"PS1", "pronto$ "}};
    std::string error;
    const auto session = TmuxSession::start(options, &error);
    ASSERT_NE(session, nullptr) << error;
    ASSERT_TRUE(session->wait_for_text("pronto$"));
    session->send_text(KEYSHOW_PROGRAM);
    session->send_keys({"Enter"});
    ASSERT_TRUE(session->wait_for_text("Esc: fine"));
    session->send_keys({"s"});
    ASSERT_TRUE(session->wait_for_text("car=115 scan=031"));
    // The whole screen as text, to be compared after fg: the frame, the help and the last key must
    // all come back without a new keystroke.
    const std::string before = session->screen_text();

    const pid_t keyshow = child_of(session->pane_pid());
    ASSERT_GT(keyshow, 0);
    ASSERT_EQ(kill(keyshow, SIGTSTP), 0);
    EXPECT_TRUE(session->wait_for_text("Stopped")) << session->screen_text();
    // The frame must leave the screen as well, otherwise the shell would be writing over it.
    EXPECT_TRUE(session->wait_until_text_gone("Esc: fine")) << session->screen_text();

    session->send_text("fg");
    session->send_keys({"Enter"});
    // Polled, since keyshow needs a moment to repaint after fg.
    EXPECT_TRUE(TmuxSession::wait_until([&] { return session->screen_text() == before; }))
        << session->screen_text();
    session->send_keys({"a"});
    EXPECT_TRUE(session->wait_for_text("car=097 scan=030"));
    session->send_keys({"Escape"});
    EXPECT_TRUE(session->wait_for_text("pronto$"));
    fs::remove_all(directory);
}

// Any status but 0 will do here, unlike in the signal tests. If the program survived the signal,
// exit_status() would time out and give "still running".
TEST(RealTerminal, CrashGivesTheTerminalBack) {
    Keyshow keyshow;
    ASSERT_TRUE(keyshow.started());
    keyshow.session().send_keys({"F10"});
    const std::string status = keyshow.exit_status();
    EXPECT_NE(status, "0");
    EXPECT_NE(status, "still running");
    keyshow.expect_terminal_given_back();
}

TEST(RealTerminal, SmallWindowAsksToEnlargeAndTheScreenReturns) {
    Keyshow keyshow;
    ASSERT_TRUE(keyshow.started());
    keyshow.press({"s"});
    // 60 by 20 is below the 80 columns and 25 rows of the screen, so the notice takes the place of
    // the frame.
    ASSERT_TRUE(keyshow.session().resize(60, 20));
    EXPECT_TRUE(keyshow.session().wait_for_text("Finestra troppo piccola"));
    EXPECT_TRUE(keyshow.session().wait_until_text_gone("keyshow"));
    ASSERT_TRUE(keyshow.session().resize(100, 30));
    EXPECT_TRUE(keyshow.session().wait_for_text("car=115 scan=031")) << keyshow.screen();
    EXPECT_TRUE(keyshow.session().wait_until_text_gone("Finestra"));
    // press() waits for #002, so this also shows that neither resize was counted as a keystroke.
    EXPECT_EQ(keyshow.press({"S"}), "car=083 scan=031");
    const auto lines = keyshow.session().screen_lines();
    // The window is 100 columns wide, so the last 20 are 81 to 100. Counting from the end avoids
    // the border's multi-byte characters at the start of the line.
    EXPECT_EQ(lines[0].substr(lines[0].size() - 20), std::string(20, ' '))
        << "nothing beyond column 80";
}

TEST(RealTerminal, CommandGetsTheTerminalAndGivesItBack) {
    // The command waits for Enter in its own read, which leaves time to look at the terminal's
    // modes while it runs.
    Keyshow keyshow(Environment{}, {"printf 'comando in corso\\n'; read riga"});
    ASSERT_TRUE(keyshow.started());
    const std::string program_modes = keyshow.session().display(terminal_modes);
    EXPECT_EQ(program_modes.substr(0, 20), "alternate=1 keypad=1");
    keyshow.session().send_keys({"F2"});
    ASSERT_TRUE(keyshow.session().wait_for_text("comando in corso"));
    // The command has the normal screen, the normal keypad and a visible cursor.
    EXPECT_EQ(keyshow.session().display("#{alternate_on} #{keypad_flag} #{cursor_flag}"), "0 0 1");
    keyshow.session().send_keys({"Enter"});
    ASSERT_TRUE(keyshow.session().wait_for_text("Esc: fine"));
    EXPECT_TRUE(keyshow.session().wait_until_text_gone("comando in corso"));
    EXPECT_EQ(keyshow.session().display(terminal_modes), program_modes);
    // F2 was sent through session() and keyshow shows it after the command has ended; without this
    // call the next press() would wait for a number already used.
    keyshow.await_next_keystroke();  // F2 itself
    EXPECT_EQ(keyshow.press({"KP+"}), "car=043 scan=078");
}

// The cursor shows only during a line entry, where the entry stands; a resize in the middle of
// it repaints the screen and keeps what was typed.
TEST(RealTerminal, LineEntryShowsTheCursorAndSurvivesAResize) {
    Keyshow keyshow;
    ASSERT_TRUE(keyshow.started());
    const std::string cursor = "#{cursor_flag} #{cursor_x} #{cursor_y}";
    EXPECT_EQ(keyshow.session().display(cursor).substr(0, 1), "0");
    keyshow.session().send_keys({"F5"});
    ASSERT_TRUE(keyshow.session().wait_for_text("Nome: "));
    EXPECT_EQ(keyshow.session().display(cursor), "1 6 8");
    keyshow.session().send_text("pippo è");
    ASSERT_TRUE(keyshow.session().wait_for_text("Nome: pippo è"));
    // "pippo è" takes seven columns, so 6 + 7 = 13; è is two bytes in UTF-8 but one column.
    EXPECT_EQ(keyshow.session().display(cursor), "1 13 8");
    ASSERT_TRUE(keyshow.session().resize(60, 20));
    ASSERT_TRUE(keyshow.session().wait_for_text("Finestra troppo piccola"));
    ASSERT_TRUE(keyshow.session().resize(90, 30));
    EXPECT_TRUE(keyshow.session().wait_for_text("Nome: pippo è"));
    EXPECT_TRUE(keyshow.session().wait_for_text("Esc: fine"));
    EXPECT_EQ(keyshow.session().display(cursor), "1 13 8");
    keyshow.session().send_keys({"Enter"});
    EXPECT_TRUE(keyshow.session().wait_for_text("riga: pippo è"));
    // Polled because the answer can be on the screen before the cursor is hidden.
    EXPECT_TRUE(TmuxSession::wait_until(
        [&] { return keyshow.session().display(cursor).substr(0, 1) == "0"; }));
}

TEST(RealTerminal, ToneGoesToTheAudioDevice) {
    const fs::path file = fs::temp_directory_path() / ("trasfo-tone-" + std::to_string(getpid()));
    // ALSA's file plugin writes the samples to a file. The file stands outside Keyshow's directory
    // because the environment has to be complete before the constructor picks that directory's
    // name.
    Keyshow keyshow(
        Environment{{"TRASFO_AUDIO_DEVICE", "file:FILE=" + file.string() + ",FORMAT=raw"}});
    ASSERT_TRUE(keyshow.started());
    EXPECT_EQ(keyshow.press({"F3"}), "car=000 scan=061");
    // Waits for 6 * 900 * 2 = 10800 bytes, two for a sample, since the file can still be growing
    // when F3 is shown. The exact comparison afterwards catches a tone that is too long.
    EXPECT_TRUE(TmuxSession::wait_until(
        [&] { return fs::exists(file) && fs::file_size(file) >= 6 * 900 * 2; }));
    EXPECT_EQ(fs::file_size(file), 6u * 900u * 2u) << "six notes of 900 samples";
    fs::remove(file);
}

// The device names a sound card that should not exist, so opening it fails. The flag is read as 0
// first, so the bell seen later comes from F3, which must still be reported as a keystroke.
TEST(RealTerminal, WithoutAnAudioDeviceTheBellRings) {
    Keyshow keyshow(Environment{{"TRASFO_AUDIO_DEVICE", "hw:CARD=trasfo_nessuna"}});
    ASSERT_TRUE(keyshow.started());
    EXPECT_EQ(keyshow.session().display("#{window_bell_flag}"), "0");
    EXPECT_EQ(keyshow.press({"F3"}), "car=000 scan=061");
    EXPECT_TRUE(TmuxSession::wait_until(
        [&] { return keyshow.session().display("#{window_bell_flag}") == "1"; }));
}

}  // namespace
}  // namespace trasfo::e2e
