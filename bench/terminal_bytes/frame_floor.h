// The least that must reach a terminal to turn one frame of the program's screen into the next.
#pragma once

#include <optional>

#include "console/console.h"
#include "support/terminal_model.h"

namespace trasfo::bench {

using testing::Appearance;
using testing::looks_alike;

// How the real terminal shows a cell of the program's screen in a UTF-8 locale with sixteen
// colours: the character of the code page 437 byte (a blank for the control bytes), the PC
// colours as ANSI colour indices.
Appearance appearance_of(const console::Cell& cell);

// The floor of one frame. Every cell that looks different is sent as its character in UTF-8.
// Each run of such cells on a row is reached with a cursor positioning "ESC [ row ; column H"
// counted at its own length, unless rewriting the unchanged cells between two runs on the same
// row takes fewer bytes. A cursor that is shown takes a positioning too when it moved, and a
// change of its visibility takes "ESC [ ? 25 h" or "l". The colour changes needed by the
// cells written, in order, are counted apart ("ESC [ 3x m", "ESC [ 4x m", or both in one; with
// RGB "38;2;r;g;b" and "48;2;r;g;b" in their place), starting from the colours the terminal
// holds: those the cells written last in the frame before left, or, before any frame, the first
// cell's for free.
struct FrameFloor {
    int changed_cells = 0;
    long character_bytes = 0;
    long move_bytes = 0;
    long colour_bytes = 0;
    long bytes() const { return character_bytes + move_bytes; }
    long bytes_with_colours() const { return bytes() + colour_bytes; }
};

// How the program sends its colours: palette indexes, or the PC's RGB values (ESC [ 38;2;r;g;b m
// and 48;2;r;g;b, counted at their length).
enum class ColourSending { palette, rgb };

// `held`, the colours the terminal holds, nothing before the first cell is written; left as the
// frame's last written cell leaves them.
FrameFloor frame_floor(const console::Screen& before, const console::Screen& after,
                       ColourSending sending, std::optional<Appearance>& held);

}  // namespace trasfo::bench
