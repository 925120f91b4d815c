#include "platform/internal/colour_mode.h"

#include <array>
#include <cstddef>
#include <string_view>

namespace trasfo::platform {
namespace {

// The PC's CGA text colours, brown included, by PC number.
constexpr std::array<int, 16> pc_values = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

// The ANSI number of each PC base colour: PC 1 is blue, ANSI 1 red.
constexpr std::array<int, 8> ansi_base_colours = {0, 4, 2, 6, 1, 5, 3, 7};

bool is(const char* text, std::string_view wanted) {
    return text != nullptr && wanted == text;
}

bool starts_with(const char* text, std::string_view start) {
    return text != nullptr && std::string_view(text).starts_with(start);
}

// SGR with the colour: "38;2;R;G;B" after the RGB introducer, or the palette's number after
// its base (30, 90, 40).
std::string sgr(ColourMode mode, int pc_colour, int rgb_introducer, int base, int bright_base) {
    const int colour = pc_colour & 15;
    std::string text = "\x1b[";
    if (mode == ColourMode::rgb) {
        const int value = pc_values[static_cast<std::size_t>(colour)];
        text += std::to_string(rgb_introducer) + ";2;" + std::to_string(value >> 16) + ';' +
                std::to_string((value >> 8) & 0xFF) + ';' + std::to_string(value & 0xFF);
    } else {
        const int ansi = ansi_base_colours[static_cast<std::size_t>(colour & 7)];
        text += std::to_string(((colour & 8) != 0 ? bright_base : base) + ansi);
    }
    return text + 'm';
}

}  // namespace

ColourMode choose_colour_mode(const ColourSettings& settings) {
    if (is(settings.asked, "pc")) {
        return ColourMode::rgb;
    }
    if (is(settings.asked, "terminale")) {
        return settings.description_has_rgb ? ColourMode::palette_by_sgr : ColourMode::palette;
    }
    const bool inherited = starts_with(settings.terminal_type, "screen") ||
                           starts_with(settings.terminal_type, "linux");
    const bool told_direct =
        is(settings.colour_term, "truecolor") || is(settings.colour_term, "24bit");
    return (told_direct && !inherited) || settings.description_has_rgb ? ColourMode::rgb
                                                                       : ColourMode::palette;
}

int pc_rgb(int pc_colour) {
    return pc_values[static_cast<std::size_t>(pc_colour & 15)];
}

std::string sgr_foreground(ColourMode mode, int pc_colour) {
    return sgr(mode, pc_colour, 38, 30, 90);
}

std::string sgr_background(ColourMode mode, int pc_colour) {
    return sgr(mode, pc_colour, 48, 40, 100);
}

}  // namespace trasfo::platform
