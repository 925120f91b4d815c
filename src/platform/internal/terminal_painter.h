// What the program shows on the real terminal: the frames of the virtual screen through the
// frame writer, a clear by curses whenever the terminal's contents are not known, the message of
// a window too small for the form, and the cursor. Made once curses is set up.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "console/console.h"
#include "platform/internal/colour_mode.h"
#include "platform/internal/frame_writer.h"

namespace trasfo::platform {

class TerminalPainter {
  public:
    // Glyphs for a UTF-8 locale, or for the locale's own one-byte encoding; the colours as the
    // settings and the terminal's description choose (whether it has RGB is learnt here).
    TerminalPainter(bool utf8_locale, ColourSettings colours);

    // The screen, shown at once and again after a resize: it must outlive the painter, as the
    // console's own screen does. Kept by reference, not copied on every frame, so that a repaint
    // draws the screen whole as it is then, shown or not: a burst of keys may have changed it
    // since the frame last shown, and a resize attended to just before a frame is shown draws
    // that frame already.
    void show(const console::Screen& screen);
    // The terminal's contents and its size may have changed (a resize, a command, a stop):
    // the next frame is drawn whole, at the size the terminal has now.
    void forget_terminal();
    // As forget_terminal, and the screen last shown drawn again at once.
    void repaint();
    // The whole terminal cleared in its default colours, whatever the frames showed.
    void clear_in_default_colours();
    // The bytes that make the terminal's attributes normal, as curses believes them before it
    // writes.
    const std::string& hand_over();
    void hide_cursor() { show_cursor(false); }

    bool window_fits() const;
    // A question waiting for its answer, shown in place of a small window's message; nothing
    // when none waits.
    void set_question(std::optional<std::string_view> question) { question_ = question; }

  private:
    void set_up_colours(ColourSettings colours);
    void paint();
    void let_curses_clear();
    void paint_too_small();
    void show_cursor(bool visible);
    short pair_for(console::Colours colours);
    int attributes_for(console::Colours colours) const;

    ColourDepth colour_depth_ = ColourDepth::none;
    ColourMode colour_mode_ = ColourMode::palette;
    bool description_has_rgb_ = false;  // setaf and curses' colours take RGB values
    std::optional<std::string_view> question_;
    std::optional<FrameWriter> writer_;
    // Curses has the terminal cleared before the next frame. Its first refresh, at start-up,
    // clears it already.
    bool curses_clears_next_ = false;
    bool curses_knows_screen_ = false;  // what curses last drew is what the terminal shows
    std::array<short, 16 * 8> pairs_{};
    short next_pair_ = 1;
    int cursor_shown_ = -1;
    const console::Screen* shown_ = nullptr;
};

}  // namespace trasfo::platform
