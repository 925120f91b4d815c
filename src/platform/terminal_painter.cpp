#define NCURSES_WIDECHAR 1

#include "platform/internal/terminal_painter.h"

#include <curses.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cwchar>
#include <string_view>

#include "platform/internal/terminal_glyphs.h"
#include "platform/internal/terminal_output.h"
#include "platform/internal/terminfo.h"

namespace trasfo::platform {

using console::Colours;
using console::cp437_to_unicode;
using console::screen_columns;
using console::screen_rows;

namespace {

constexpr std::string_view too_small_message =
    "Finestra troppo piccola: ingrandirla almeno a 80x25 per riprendere";

// The curses colours of the PC's eight base colours (PC 1 is blue, ANSI 1 red).
constexpr std::array<short, 8> curses_base_colours = {COLOR_BLACK,  COLOR_BLUE, COLOR_GREEN,
                                                      COLOR_CYAN,   COLOR_RED,  COLOR_MAGENTA,
                                                      COLOR_YELLOW, COLOR_WHITE};

// A description with this many colours or more has direct colour.
constexpr int direct_colours = 1 << 24;

short curses_colour(int pc_colour) {
    return static_cast<short>(curses_base_colours[pc_colour & 7] + ((pc_colour & 8) != 0 ? 8 : 0));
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

}  // namespace

TerminalPainter::TerminalPainter(bool utf8_locale, ColourSettings colours) {
    set_up_colours(colours);
    writer_.emplace(current_terminal_strings(),
                    utf8_locale ? utf8_glyphs() : legacy_locale_glyphs(), colour_depth_,
                    colour_mode_);
    // The frame writer places the cursor; curses, drawing for itself, leaves it alone.
    leaveok(stdscr, TRUE);
    leaveok(newscr, TRUE);
}

void TerminalPainter::set_up_colours(ColourSettings colours) {
    if (has_colors() && start_color() == OK) {
        colour_depth_ = COLORS >= 16 ? ColourDepth::sixteen : ColourDepth::eight;
        description_has_rgb_ = COLORS >= direct_colours || tigetflag("RGB") > 0;
        colours.description_has_rgb = description_has_rgb_;
        colour_mode_ = choose_colour_mode(colours);
        if (colour_mode_ != ColourMode::palette) {
            colour_depth_ = ColourDepth::sixteen;
        }
        // Curses' pair 0 is the terminal's default colours, the state the frame writer hands
        // the terminal over in; every cell is still painted in colours of its own.
        use_default_colors();
    }
    // What lies beyond the 80 x 25 cells is black too.
    wbkgdset(stdscr, static_cast<chtype>(' ') | COLOR_PAIR(pair_for({})));
    werase(stdscr);
}

bool TerminalPainter::window_fits() const {
    return LINES >= screen_rows && COLS >= screen_columns;
}

void TerminalPainter::show(const console::Screen& screen) {
    shown_ = &screen;
    paint();
}

void TerminalPainter::forget_terminal() {
    winsize size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
        resize_term(size.ws_row, size.ws_col);
    }
    curses_clears_next_ = true;
    cursor_shown_ = -1;
}

// A resize repaints the screen at once, as it is now, also while a key is awaited.
void TerminalPainter::repaint() {
    forget_terminal();
    if (shown_ != nullptr) {
        paint();
    }
}

// Cheaper than any frame where the description cannot erase in colour, which would take a
// space for every cell.
void TerminalPainter::clear_in_default_colours() {
    write_all(STDOUT_FILENO, hand_over());
    write_all(STDOUT_FILENO, terminal_capability("clear"));
    writer_->forget_contents();
    shown_ = nullptr;
    curses_clears_next_ = true;
}

// Frames go out through the frame writer, which sends only what changed; curses clears the
// terminal before a whole frame and shows the message of a small window.
void TerminalPainter::paint() {
    if (!window_fits()) {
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

void TerminalPainter::let_curses_clear() {
    write_all(STDOUT_FILENO, hand_over());
    werase(stdscr);
    clearok(curscr, TRUE);
    wnoutrefresh(stdscr);
    doupdate();
    writer_->forget_contents();
    curses_clears_next_ = false;
}

void TerminalPainter::paint_too_small() {
    write_all(STDOUT_FILENO, hand_over());
    werase(stdscr);
    const auto width = static_cast<std::size_t>(std::max(COLS, 1));
    wattrset(stdscr, static_cast<int>(COLOR_PAIR(pair_for({}))) | attributes_for({}));
    std::string_view rest = question_.value_or(too_small_message);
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
const std::string& TerminalPainter::hand_over() {
    return writer_->hand_over();
}

void TerminalPainter::show_cursor(bool visible) {
    if (cursor_shown_ != static_cast<int>(visible)) {
        curs_set(visible ? 1 : 0);
        cursor_shown_ = visible;
    }
}

// One pair per foreground and background, made when first needed. With eight colours the
// bright foregrounds are their base colour in bold.
short TerminalPainter::pair_for(Colours colours) {
    if (colour_depth_ == ColourDepth::none) {
        return 0;
    }
    const int foreground =
        colour_depth_ == ColourDepth::sixteen ? colours.foreground & 15 : colours.foreground & 7;
    const int background = colours.background & 7;
    short& pair = pairs_[static_cast<std::size_t>(foreground * 8 + background)];
    if (pair == 0 && next_pair_ < COLOR_PAIRS) {
        // Under a description with direct colour, curses' colours are RGB values.
        if (description_has_rgb_) {
            init_extended_pair(next_pair_, pc_rgb(foreground), pc_rgb(background));
        } else {
            init_pair(next_pair_, curses_colour(foreground), curses_colour(background));
        }
        pair = next_pair_++;
    }
    return pair;
}

int TerminalPainter::attributes_for(Colours colours) const {
    attr_t attributes = A_NORMAL;
    if (colour_depth_ != ColourDepth::sixteen && (colours.foreground & 8) != 0) {
        attributes |= A_BOLD;
    }
    if (colour_depth_ == ColourDepth::none && (colours.background & 7) != 0) {
        attributes |= A_REVERSE;
    }
    return static_cast<int>(attributes);
}

}  // namespace trasfo::platform
