// How the sixteen PC colours reach the terminal: through its palette, or as the PC's own RGB
// values where the terminal offers direct colour, so that the form looks the same whatever the
// palette. The choice, and the SGR sequences each mode sends.
#pragma once

#include <string>

namespace trasfo::platform {

enum class ColourMode {
    palette,         // the description's setaf and setab, indexes into the terminal's palette
    palette_by_sgr,  // the palette by SGR 30-37, 90-97, 40-47: the description's setaf takes RGB
    rgb,             // SGR 38;2 and 48;2 with the PC's values
};

// What the choice looks at: TRASFO_COLORI, COLORTERM and TERM (null when unset), and whether
// the terminal's description has direct colour (the RGB flag, or colours by the million).
struct ColourSettings {
    const char* asked = nullptr;        // TRASFO_COLORI: "pc" or "terminale"
    const char* colour_term = nullptr;  // COLORTERM
    const char* terminal_type = nullptr;
    bool description_has_rgb = false;
};

// RGB where the terminal offers direct colour (COLORTERM truecolor or 24bit, not trusted under
// screen* or linux, where it is usually inherited; or a description with RGB) or where
// TRASFO_COLORI=pc asks; the palette otherwise, by SGR where the description's setaf takes RGB.
ColourMode choose_colour_mode(const ColourSettings& settings);

// The PC's text-mode value of a colour 0 ... 15, as 0xRRGGBB.
int pc_rgb(int pc_colour);

// The sequence that sets a PC colour as the foreground or the background in one of the SGR
// modes (palette_by_sgr, rgb).
std::string sgr_foreground(ColourMode mode, int pc_colour);
std::string sgr_background(ColourMode mode, int pc_colour);

}  // namespace trasfo::platform
