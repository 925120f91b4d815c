// How code page 437 is drawn where the terminal's character set lacks it (private to the
// platform).
#pragma once

#include <cstdint>

namespace trasfo::platform {

// A byte as the terminal's line-drawing set shows it (the letter that selects the glyph, as in
// 'q' for a horizontal line), or as a plain ASCII stand-in.
struct LegacyGlyph {
    char character;
    bool line_drawing;
};

LegacyGlyph legacy_glyph(std::uint8_t cp437);

}  // namespace trasfo::platform
