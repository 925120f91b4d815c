#include "platform/internal/terminal_glyphs.h"

#include <string_view>

namespace trasfo::platform {
namespace {

// For every byte an ASCII stand-in, and for the frames, shades, blocks and a few signs the
// letter of the line-drawing glyph (a space where there is none). Double lines become single.
constexpr std::string_view stand_ins =
    " @@v****#o#oodd*><|!PS-|^v><L-^v !\"#$%&'()*+,-./0123456789:;<=>?"  // 0 to 63
    "@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~^"  // 64 to 127
    "CueaaaaceeeiiiAAEaAooouuyOUcLYPfaiounNao?--%%!<>###|++++++|+++++"   // 128 to 191
    "++++-++++++++-+++++++++++++#####aBGpSsutFOOd8fen=+><()/~o..vn2# ";  // 192 to 255
constexpr std::string_view line_drawing =
    "                                                                "   // 0 to 63
    "                                                                "   // 64 to 127
    "                            }                   aaaxuuukkuxkjjjk"   // 128 to 191
    "mvwtqnttmlvwtqnvvwwmmllnnjl00000   {             gzy    f~    0 ";  // 192 to 255
static_assert(stand_ins.size() == 256 && line_drawing.size() == 256);

}  // namespace

LegacyGlyph legacy_glyph(std::uint8_t cp437) {
    if (line_drawing[cp437] != ' ') {
        return {line_drawing[cp437], true};
    }
    return {stand_ins[cp437], false};
}

}  // namespace trasfo::platform
