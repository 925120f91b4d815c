// The real terminal: ncursesw sets it up, the frame writer shows the virtual screen on it, its
// bytes are read here and go through the input decoder, tones through ALSA, commands through
// /bin/sh.
#define NCURSES_WIDECHAR 1

#include <curses.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <limits>
#include <string>

#include "console/console.h"
#include "console/unique_fd.h"
#include "platform/internal/command.h"
#include "platform/internal/frame_writer.h"
#include "platform/internal/input_decoder.h"
#include "platform/internal/key_decoder.h"
#include "platform/internal/terminal_glyphs.h"
#include "platform/internal/terminal_signals.h"
#include "platform/internal/terminfo.h"
#include "platform/internal/tone.h"
#include "platform/platform.h"

namespace trasfo::platform {

using console::Colours;
using console::cp437_to_unicode;
using console::Terminal;
namespace {

// The keypad in application mode (DECKPAM), and back in numeric mode.
constexpr std::string_view keypad_application = "\x1b=";
constexpr std::string_view keypad_numeric = "\x1b>";
// xterm: its settings saved, then the keypad in application mode with NumLock on too, and Alt
// and Meta sending Esc before the key rather than setting the eighth bit; then restored.
constexpr std::string_view xterm_keyboard_modes =
    "\x1b[?1035;1036;1039s\x1b[?1035l\x1b[?1036;1039h";
constexpr std::string_view xterm_keyboard_modes_restored = "\x1b[?1035;1036;1039r";
// The kitty keyboard protocol: every key as an escape code, with its text (1 | 8 | 16), pushed
// on the flag stack of the screen we draw on, and popped before leaving it.
constexpr std::string_view kitty_keyboard_push = "\x1b[>25u";
constexpr std::string_view kitty_keyboard_pop = "\x1b[<u";
// Asked once at start-up: the keyboard protocol's flags, the terminal's name and version
// (XTVERSION), and the primary device attributes, which every terminal answers, and last.
constexpr std::string_view start_up_queries = "\x1b[?u\x1b[>0q\x1b[c";
constexpr int default_escape_delay_ms = 25;

constexpr std::string_view too_small_message =
    "Finestra troppo piccola: ingrandirla almeno a 80x25 per riprendere";

// The curses colours of the PC's eight base colours (PC 1 is blue, ANSI 1 red).
constexpr std::array<short, 8> curses_base_colours = {COLOR_BLACK,  COLOR_BLUE, COLOR_GREEN,
                                                      COLOR_CYAN,   COLOR_RED,  COLOR_MAGENTA,
                                                      COLOR_YELLOW, COLOR_WHITE};

short curses_colour(int pc_colour) {
    return static_cast<short>(curses_base_colours[pc_colour & 7] + ((pc_colour & 8) != 0 ? 8 : 0));
}

void write_all(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t written = ::write(fd, text.data(), text.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return;
        }
        text.remove_prefix(static_cast<std::size_t>(written));
    }
}

bool locale_is_utf8(const Settings& settings) {
    return is_utf8_charset(settings.charset);
}

// The locale's character set, as the input decoder reads typed text. A multi-byte set other
// than UTF-8 keeps only its ASCII.
Charset locale_charset(const Settings& settings) {
    if (locale_is_utf8(settings)) {
        return utf8_charset();
    }
    std::array<char32_t, 128> upper_half{};
    for (std::size_t index = 0; index < upper_half.size(); ++index) {
        const char byte = static_cast<char>(index + 128);
        std::mbstate_t state{};
        wchar_t character = 0;
        const std::size_t length = std::mbrtowc(&character, &byte, 1, &state);
        upper_half[index] = length == 1 ? static_cast<char32_t>(character) : Charset::invalid;
    }
    return single_byte_charset(upper_half);
}

std::int64_t now_ms() {
    timespec now{};
    // The monotonic clock is always there on Linux; the call cannot fail.
    [[maybe_unused]] const int read_clock = clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

int escape_delay_ms(const Settings& settings) {
    if (!settings.escape_delay) {
        return default_escape_delay_ms;
    }
    return static_cast<int>(
        std::clamp(std::strtol(settings.escape_delay->c_str(), nullptr, 10), 0L, 60000L));
}

// The character in the locale's encoding, if the locale has it.
std::optional<std::string> locale_bytes(char32_t character) {
    std::mbstate_t state{};
    char bytes[MB_LEN_MAX];
    const std::size_t length = std::wcrtomb(bytes, static_cast<wchar_t>(character), &state);
    if (length == static_cast<std::size_t>(-1) || length == 0) {
        return std::nullopt;
    }
    return std::string(bytes, length);
}

// How a terminal outside a UTF-8 locale shows code page 437: frames and blocks from the
// terminal's line-drawing set (or the stand-ins curses keeps for a terminal without one), the
// characters the locale has in its encoding, an ASCII stand-in for the rest, since a
// character the locale cannot encode would show as a blank.
std::array<TerminalGlyph, 256> legacy_locale_glyphs() {
    std::array<TerminalGlyph, 256> glyphs;
    for (int byte = 1; byte < 256; ++byte) {
        const auto cp437 = static_cast<std::uint8_t>(byte);
        const char32_t unicode = cp437_to_unicode(cp437);
        if (unicode < 0x20) {
            continue;  // a blank
        }
        TerminalGlyph& glyph = glyphs[cp437];
        const LegacyGlyph legacy = legacy_glyph(cp437);
        if (legacy.line_drawing) {
            const chtype mapped = NCURSES_ACS(static_cast<unsigned char>(legacy.character));
            const auto letter = static_cast<char>(mapped & A_CHARTEXT);
            glyph.bytes = std::string(1, letter != '\0' ? letter : ' ');
            glyph.alternate = (mapped & A_ALTCHARSET) != 0;
        } else {
            glyph.bytes = locale_bytes(unicode).value_or(std::string(1, legacy.character));
        }
    }
    return glyphs;
}

bool no_descriptor_left() {
    const console::UniqueFd probe(fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0));
    if (!probe.valid()) {
        return errno == EMFILE || errno == ENFILE;
    }
    return false;
}

bool out_of_descriptors(int number) {
    return number == EMFILE || number == ENFILE;
}

// A failed system call at start-up, in the user's words.
std::string system_failure(int number) {
    if (out_of_descriptors(number)) {
        return "nessun descrittore di file libero";
    }
    return std::strerror(number);
}

// Curses gives no reason of its own: the likely ones are looked at in turn. The descriptors
// are looked at before this, since a terminal description that cannot be opened also seems
// not to exist.
std::string why_curses_failed(const Settings& settings) {
    const char* type = setting_text(settings.terminal_type);
    if (type == nullptr || *type == '\0') {
        return "la variabile TERM manca";
    }
    return terminal_strings_for(type) ? "le librerie del terminale non partono"
                                      : "descrizione del terminale non trovata";
}

class NcursesTerminal final : public Terminal {
  public:
    // The terminal, or why it cannot be had; a start that fails for want of descriptors is
    // no fault of the terminal's, and is not said to be.
    struct Opened {
        std::unique_ptr<Terminal> terminal;
        std::string failure;
        bool terminal_at_fault = true;
    };
    static Opened open(const Settings& settings);
    ~NcursesTerminal() override;

    void present(const Screen& screen) override;
    std::optional<Keystroke> next_keystroke() override;
    bool keystroke_waiting() override;
    void bell() override;
    void play_notes(std::span<const Note> notes) override { tone_.play(notes); }
    console::CommandOutcome run_command(const std::string& command_line) override;

  private:
    NcursesTerminal(SCREEN* curses, std::unique_ptr<TerminalSignals> signals,
                    const termios& user_modes, const Settings& settings);

    void set_up_colours();
    void ask_the_terminal();
    void enter_key_modes();
    void leave_key_modes();
    void arm_crash_restore();
    void hide_stderr();
    void show_stderr();
    void give_back_terminal();

    void attend_to_events();
    void adopt_new_size();
    void take_size_and_forget_contents();
    void paint();
    void let_curses_clear();
    void paint_too_small();
    void hand_over_attributes();
    void show_cursor(bool visible);
    short pair_for(Colours colours);
    attr_t attributes_for(Colours colours) const;

    bool window_fits() const { return LINES >= screen_rows && COLS >= screen_columns; }
    void wait_for_input(std::optional<std::int64_t> until_ms);
    void read_input();

    void write_to_terminal(std::string_view text);
    void lend_terminal();
    void keep_lent_terminal();
    void clear_without_alternate_screen();
    void take_terminal_back();
    void stop_for_the_shell();

    const Settings settings_;
    SCREEN* curses_;
    std::unique_ptr<TerminalSignals> signals_;
    termios user_modes_;
    KeyboardSettings keyboard_;
    InputDecoder input_;
    bool input_ended_ = false;
    bool xterm_ = false;           // xterm itself: its own keyboard modes are set
    bool kitty_protocol_ = false;  // keys come by the kitty keyboard protocol
    PlusMinusRule plus_minus_ = PlusMinusRule::keypad_only;
    bool closed_ = false;  // the terminal is the user's again, for good
    ColourDepth colour_depth_ = ColourDepth::none;
    std::optional<FrameWriter> writer_;
    // Curses has the terminal cleared before the next frame. Its first refresh, at start-up,
    // clears it already.
    bool curses_clears_next_ = false;
    bool curses_refresh_due_ = true;    // curses has output of its own to send
    bool curses_knows_screen_ = false;  // what curses last drew is what the terminal shows
    std::array<short, 16 * 8> pairs_{};
    short next_pair_ = 1;
    int cursor_shown_ = -1;
    std::optional<Screen> shown_;
    console::UniqueFd user_stderr_;
    std::atomic<bool> tone_failed_{false};
    TonePlayer tone_;  // last, so that its thread ends before the rest goes
};

NcursesTerminal::Opened NcursesTerminal::open(const Settings& settings) {
    const auto system_call_failed = [](int number) {
        return Opened{nullptr, system_failure(number), !out_of_descriptors(number)};
    };
    auto signals = TerminalSignals::install();
    if (signals == nullptr) {
        return system_call_failed(errno);
    }
    termios user_modes{};
    if (tcgetattr(STDIN_FILENO, &user_modes) != 0) {
        return system_call_failed(errno);
    }
    // The size the terminal reports wins over LINES and COLUMNS left in the environment.
    use_tioctl(TRUE);
    // Signals first: ncurses then leaves SIGINT, SIGTERM and SIGWINCH to us.
    SCREEN* curses = newterm(nullptr, stdout, stdin);
    if (curses == nullptr) {
        if (no_descriptor_left()) {
            return system_call_failed(EMFILE);
        }
        return {nullptr, why_curses_failed(settings)};
    }
    set_term(curses);
    if (terminal_capability("cup").empty()) {  // the form needs cursor addressing
        endwin();
        delscreen(curses);
        return {nullptr, "il terminale non sa spostare il cursore"};
    }
    return {std::unique_ptr<Terminal>(
                new NcursesTerminal(curses, std::move(signals), user_modes, settings)),
            {}};
}

NcursesTerminal::NcursesTerminal(SCREEN* curses, std::unique_ptr<TerminalSignals> signals,
                                 const termios& user_modes, const Settings& settings)
    : settings_(settings),
      curses_(curses),
      signals_(std::move(signals)),
      user_modes_(user_modes),
      keyboard_(keyboard_settings(setting_text(settings_.terminal_type))),
      input_(keyboard_, locale_charset(settings_), escape_delay_ms(settings_)),
      tone_(tone_device_name(settings_.audio_device), [this] {
          tone_failed_ = true;
          signals_->wake();
      }) {
    raw();  // no flow control, no signal keys: Ctrl+S, Ctrl+C, Ctrl+Z are keys
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    meta(stdscr, TRUE);
    typeahead(-1);  // every refresh completes, also with keys waiting
    // Curses reads no key here, so it learns none of the terminal's key sequences (keypad): the
    // input decoder knows them, and the keypad mode is set in enter_key_modes.
    set_up_colours();
    writer_.emplace(current_terminal_strings(),
                    locale_is_utf8(settings_) ? utf8_glyphs() : legacy_locale_glyphs(),
                    colour_depth_);
    // The frame writer places the cursor; curses, drawing for itself, leaves it alone.
    leaveok(stdscr, TRUE);
    leaveok(newscr, TRUE);
    ask_the_terminal();
    enter_key_modes();
    hide_stderr();
    arm_crash_restore();
    show_cursor(false);
}

NcursesTerminal::~NcursesTerminal() {
    give_back_terminal();
    delscreen(curses_);
}

void NcursesTerminal::set_up_colours() {
    if (has_colors() && start_color() == OK) {
        colour_depth_ = COLORS >= 16 ? ColourDepth::sixteen : ColourDepth::eight;
        // Curses' pair 0 is the terminal's default colours, the state the frame writer hands
        // the terminal over in; every cell is still painted in colours of its own.
        use_default_colors();
    }
    // What lies beyond the 80 x 25 cells is black too.
    wbkgdset(stdscr, static_cast<chtype>(' ') | COLOR_PAIR(pair_for({})));
    werase(stdscr);
}

// One batch of queries, and a short wait for the replies (longer over SSH): they tell whether the
// keyboard protocol is there and whether this is xterm. Keys typed meanwhile wait in the decoder.
void NcursesTerminal::ask_the_terminal() {
    write_to_terminal(start_up_queries);
    const std::int64_t until = now_ms() + reply_wait_ms(setting_text(settings_.ssh_tty),
                                                        setting_text(settings_.ssh_connection));
    input_.await_replies(until);
    while (!input_.replies().attributes && !input_ended_ && now_ms() < until && input_.room() > 0) {
        pollfd terminal = {STDIN_FILENO, POLLIN, 0};
        const auto left = static_cast<int>(std::max<std::int64_t>(until - now_ms(), 0));
        if (poll(&terminal, 1, left) > 0) {
            read_input();
        }
    }
    const TerminalReplies& replies = input_.replies();
    kitty_protocol_ = replies.keyboard_protocol;
    input_.set_kitty_protocol(kitty_protocol_);
    xterm_ = terminal_is_xterm(replies.version(), setting_text(settings_.terminal_type),
                               setting_text(settings_.xterm_version));
    const bool keypad_told_apart =
        kitty_protocol_ || xterm_ || keyboard_.family == TerminalFamily::linux_console;
    plus_minus_ = plus_minus_rule(setting_text(settings_.plus_minus), keypad_told_apart);
}

void NcursesTerminal::write_to_terminal(std::string_view text) {
    // Curses' own output first: its first refresh puts the terminal in the program's screen
    // (the alternate screen, cleared) after a start or a return. Otherwise it has nothing to
    // send, and a refresh would compare its whole screen for nothing.
    if (curses_refresh_due_) {
        doupdate();
        curses_refresh_due_ = false;
    }
    write_all(STDOUT_FILENO, text);
}

// The keyboard protocol is pushed once the alternate screen is on, which curses' own output,
// written first, sees to.
void NcursesTerminal::enter_key_modes() {
    std::string modes = terminal_capability("smkx");
    modes += keypad_application;
    if (xterm_) {
        modes += xterm_keyboard_modes;
    }
    if (kitty_protocol_) {
        modes += kitty_keyboard_push;
    }
    write_to_terminal(modes);
}

void NcursesTerminal::leave_key_modes() {
    std::string modes;
    if (kitty_protocol_) {
        modes += kitty_keyboard_pop;
    }
    if (xterm_) {
        modes += xterm_keyboard_modes_restored;
    }
    modes += keypad_numeric;
    modes += terminal_capability("rmkx");
    write_to_terminal(modes);
}

// A crash must not leave the user in the program's modes: what it takes to get out of them is
// prepared now, for a signal handler that can do no more than write it.
void NcursesTerminal::arm_crash_restore() {
    std::string reset =
        terminal_capability("sgr0") + terminal_capability("op") + terminal_capability("cnorm");
    if (kitty_protocol_) {
        reset += kitty_keyboard_pop;
    }
    if (xterm_) {
        reset += xterm_keyboard_modes_restored;
    }
    reset += keypad_numeric;
    reset += terminal_capability("rmkx");
    reset += terminal_capability("rmcup");
    reset += "\r\n";
    signals_->arm_crash_restore(reset, user_modes_);
}

// Whatever a library prints on stderr would land on the form.
void NcursesTerminal::hide_stderr() {
    if (!isatty(STDERR_FILENO)) {
        return;
    }
    const console::UniqueFd null(::open("/dev/null", O_WRONLY | O_CLOEXEC));
    user_stderr_ = console::UniqueFd(fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3));
    if (null.valid() && user_stderr_.valid()) {
        // Standard error that cannot be hidden stays on the terminal: a library's message may
        // then show over the form until the next frame, and nothing more is lost.
        [[maybe_unused]] const int hidden = dup2(null.get(), STDERR_FILENO);
    }
}

void NcursesTerminal::show_stderr() {
    if (user_stderr_.valid()) {
        // Where it cannot be given back, standard error stays /dev/null: the program's own
        // messages after that are lost, the terminal is not.
        [[maybe_unused]] const int shown = dup2(user_stderr_.get(), STDERR_FILENO);
        user_stderr_.reset();
    }
}

void NcursesTerminal::give_back_terminal() {
    if (closed_) {
        return;
    }
    closed_ = true;
    signals_->disarm_crash_restore();
    hand_over_attributes();
    leave_key_modes();
    endwin();
    // The user's modes, as well as the terminal takes them: there is nothing else to give back.
    [[maybe_unused]] const int modes_back = tcsetattr(STDIN_FILENO, TCSADRAIN, &user_modes_);
    show_stderr();
}

// Signals noted since the last look, a resize, a tone that found no device.
void NcursesTerminal::attend_to_events() {
    if (const int signal = signals_->ending_signal(); signal != 0) {
        give_back_terminal();
        TerminalSignals::die_of(signal);
    }
    if (closed_) {
        return;
    }
    const bool stopped = signals_->take_stop_request();
    if (stopped) {
        stop_for_the_shell();
    }
    // Going on after a stop notes a resize too: the screen is repainted once.
    if (signals_->take_resize() || stopped) {
        adopt_new_size();
    }
    if (tone_failed_.exchange(false)) {
        beep();
    }
}

// The next frame is drawn whole, at the terminal's present size.
void NcursesTerminal::take_size_and_forget_contents() {
    winsize size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
        resize_term(size.ws_row, size.ws_col);
    }
    curses_clears_next_ = true;
}

// A resize repaints the screen last shown at once, also while a key is awaited.
void NcursesTerminal::adopt_new_size() {
    take_size_and_forget_contents();
    if (shown_) {
        paint();
    }
}

void NcursesTerminal::present(const Screen& screen) {
    attend_to_events();
    if (closed_) {
        return;
    }
    shown_ = screen;
    paint();
}

// Frames go out through the frame writer, which sends only what changed; curses clears the
// terminal before a whole frame and shows the message of a small window.
void NcursesTerminal::paint() {
    if (LINES < screen_rows || COLS < screen_columns) {
        paint_too_small();
        return;
    }
    if (curses_clears_next_) {
        let_curses_clear();
    }
    const bool visible = shown_->cursor_visible();
    if (!visible) {
        show_cursor(false);
    }
    write_all(STDOUT_FILENO, writer_->write(*shown_));
    curses_knows_screen_ = false;
    if (visible) {
        show_cursor(true);
    }
}

void NcursesTerminal::let_curses_clear() {
    hand_over_attributes();
    werase(stdscr);
    clearok(curscr, TRUE);
    wnoutrefresh(stdscr);
    doupdate();
    writer_->forget_contents();
    curses_clears_next_ = false;
}

void NcursesTerminal::paint_too_small() {
    hand_over_attributes();
    werase(stdscr);
    const auto width = static_cast<std::size_t>(std::max(COLS, 1));
    wattrset(stdscr, static_cast<int>(COLOR_PAIR(pair_for({})) | attributes_for({})));
    std::string_view rest = too_small_message;
    for (int row = 0; row < LINES && !rest.empty(); ++row) {
        const std::string_view piece = rest.substr(0, width);
        mvwaddnstr(stdscr, row, 0, piece.data(), static_cast<int>(piece.size()));
        rest.remove_prefix(piece.size());
    }
    wattrset(stdscr, A_NORMAL);
    show_cursor(false);
    if (!curses_knows_screen_) {
        clearok(curscr, TRUE);  // a frame of the writer is on the terminal
    }
    curses_knows_screen_ = true;
    wnoutrefresh(stdscr);
    doupdate();
    writer_->forget_contents();
    curses_clears_next_ = true;
}

// Curses believes the terminal's attributes normal; they are made so before it writes.
void NcursesTerminal::hand_over_attributes() {
    write_all(STDOUT_FILENO, writer_->hand_over());
}

void NcursesTerminal::show_cursor(bool visible) {
    if (cursor_shown_ != static_cast<int>(visible)) {
        curs_set(visible ? 1 : 0);
        cursor_shown_ = visible;
    }
}

// One pair per foreground and background, made when first needed. With eight colours the
// bright foregrounds are their base colour in bold.
short NcursesTerminal::pair_for(Colours colours) {
    if (colour_depth_ == ColourDepth::none) {
        return 0;
    }
    const int foreground =
        colour_depth_ == ColourDepth::sixteen ? colours.foreground & 15 : colours.foreground & 7;
    const int background = colours.background & 7;
    short& pair = pairs_[static_cast<std::size_t>(foreground * 8 + background)];
    if (pair == 0 && next_pair_ < COLOR_PAIRS) {
        init_pair(next_pair_, curses_colour(foreground), curses_colour(background));
        pair = next_pair_++;
    }
    return pair;
}

attr_t NcursesTerminal::attributes_for(Colours colours) const {
    attr_t attributes = A_NORMAL;
    if (colour_depth_ != ColourDepth::sixteen && (colours.foreground & 8) != 0) {
        attributes |= A_BOLD;
    }
    if (colour_depth_ == ColourDepth::none && (colours.background & 7) != 0) {
        attributes |= A_REVERSE;
    }
    return attributes;
}

void NcursesTerminal::bell() {
    if (!closed_) {
        beep();
    }
}

// Keys wait while the window is too small to show the screen: they act once it can be seen.
std::optional<Keystroke> NcursesTerminal::next_keystroke() {
    for (;;) {
        attend_to_events();
        if (closed_) {
            return std::nullopt;
        }
        if (window_fits()) {
            if (const auto keystroke = input_.take()) {
                return apply_plus_minus_rule(*keystroke, plus_minus_);
            }
        }
        if (input_ended_) {
            input_.wait_over(std::numeric_limits<std::int64_t>::max());
            if (input_.keys_waiting() == 0 || !window_fits()) {
                give_back_terminal();
                return std::nullopt;
            }
            continue;
        }
        wait_for_input(input_.deadline());
    }
}

// A keystroke the decoder holds from bytes already read. Keys typed together come in one read
// (of up to key_capacity bytes); asking the terminal for more would cost a system call per key.
// next_keystroke() attends to signals and resizes before it takes one.
bool NcursesTerminal::keystroke_waiting() {
    return !closed_ && window_fits() && input_.keys_waiting() > 0;
}

// One wait: for the terminal's bytes (while the decoder has room for them), for a signal or a
// tone that failed, or for the end of the escape delay; then one read of what came.
void NcursesTerminal::wait_for_input(std::optional<std::int64_t> until_ms) {
    int timeout_ms = -1;
    if (until_ms) {
        timeout_ms = static_cast<int>(std::clamp<std::int64_t>(*until_ms - now_ms(), 0, INT_MAX));
    }
    pollfd watched[] = {{input_.room() > 0 ? STDIN_FILENO : -1, POLLIN, 0},
                        {signals_->wake_fd(), POLLIN, 0}};
    const int ready = poll(watched, 2, timeout_ms);
    if (ready < 0) {
        return;  // a signal: looked at on the next round
    }
    if (ready == 0) {
        input_.wait_over(now_ms());
        return;
    }
    if ((watched[1].revents & POLLIN) != 0) {
        signals_->clear_wake();
    }
    if ((watched[0].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) != 0) {
        read_input();
    }
}

// Readable with nothing to read, or a read that fails: the input has ended for good.
void NcursesTerminal::read_input() {
    char bytes[InputDecoder::key_capacity];
    const std::size_t wanted = std::min(sizeof bytes, input_.room());
    const ssize_t got = ::read(STDIN_FILENO, bytes, wanted);
    if (got > 0) {
        input_.feed(std::string_view(bytes, static_cast<std::size_t>(got)), now_ms());
    } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
        input_ended_ = true;
    }
}

// The terminal goes back to the user's modes for the command and returns to the program's
// afterwards, repainted whole on the next refresh.
// A hang-up or SIGTERM while the command runs ends the command and then the program.
console::CommandOutcome NcursesTerminal::run_command(const std::string& command_line) {
    attend_to_events();
    const bool holding = !closed_;
    if (holding) {
        lend_terminal();
        clear_without_alternate_screen();
    }
    const CommandWatch watch{signals_->wake_fd(), [this] {
                                 signals_->clear_wake();
                                 return signals_->ending_signal();
                             }};
    const console::CommandOutcome outcome =
        run_shell_command(command_line, command_environment(settings_.environment),
                          user_stderr_.valid() ? user_stderr_.get() : STDERR_FILENO, watch);
    if (const int signal = signals_->ending_signal(); signal != 0 && holding) {
        keep_lent_terminal();
        TerminalSignals::die_of(signal);
    }
    if (holding) {
        take_terminal_back();
    }
    attend_to_events();
    return outcome;
}

// The program ends while the terminal is lent: it stays the user's, in the user's modes, with
// whatever an ended command left undone (colours, a hidden cursor, its own screen) undone.
void NcursesTerminal::keep_lent_terminal() {
    closed_ = true;
    write_all(STDOUT_FILENO, terminal_capability("sgr0") + terminal_capability("op") +
                                 terminal_capability("cnorm") + terminal_capability("rmcup"));
    // The user's modes, as well as the terminal takes them: there is nothing else to give back.
    [[maybe_unused]] const int modes_back = tcsetattr(STDIN_FILENO, TCSADRAIN, &user_modes_);
    show_stderr();
}

void NcursesTerminal::lend_terminal() {
    signals_->disarm_crash_restore();
    hand_over_attributes();
    leave_key_modes();
    def_prog_mode();
    endwin();
}

// Where the terminal has no screen of its own for the program, the command would start on
// top of the program's screen, in its last colours.
void NcursesTerminal::clear_without_alternate_screen() {
    if (terminal_capability("smcup").empty()) {
        write_all(STDOUT_FILENO, terminal_capability("sgr0") + terminal_capability("op") +
                                     terminal_capability("clear"));
    }
}

void NcursesTerminal::take_terminal_back() {
    reset_prog_mode();
    curses_refresh_due_ = true;
    enter_key_modes();
    arm_crash_restore();
    cursor_shown_ = -1;
    take_size_and_forget_contents();
}

// A stop asked from outside (kill -TSTP; Ctrl+Z is a key here) gives the terminal to the shell
// until the program goes on, and then takes it back.
void NcursesTerminal::stop_for_the_shell() {
    lend_terminal();
    signals_->stop_now();
    take_terminal_back();
}

}  // namespace

std::unique_ptr<console::Terminal> open_real_terminal(const Settings& settings) {
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
        std::fputs("Serve un terminale: ingresso e uscita standard non lo sono.\n", stderr);
        return nullptr;
    }
    NcursesTerminal::Opened opened = NcursesTerminal::open(settings);
    if (opened.terminal == nullptr) {
        const char* type = setting_text(settings.terminal_type);
        if (opened.terminal_at_fault) {
            std::fprintf(stderr, "Terminale non utilizzabile (TERM=%s): %s.\n", type ? type : "",
                         opened.failure.c_str());
        } else {
            std::fprintf(stderr, "Impossibile partire: %s.\n", opened.failure.c_str());
        }
    }
    return std::move(opened.terminal);
}

}  // namespace trasfo::platform
