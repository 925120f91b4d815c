#include <algorithm>
#include <array>

#include "console/screen.h"

namespace trasfo::console {
namespace {

// The glyphs of bytes 0-31 and 127-255; bytes 32-126 are ASCII.
constexpr std::array<char32_t, 32> low_glyphs = {
    U' ',      U'\u263A', U'\u263B', U'\u2665', U'\u2666', U'\u2663', U'\u2660', U'\u2022',
    U'\u25D8', U'\u25CB', U'\u25D9', U'\u2642', U'\u2640', U'\u266A', U'\u266B', U'\u263C',
    U'\u25BA', U'\u25C4', U'\u2195', U'\u203C', U'\u00B6', U'\u00A7', U'\u25AC', U'\u21A8',
    U'\u2191', U'\u2193', U'\u2192', U'\u2190', U'\u221F', U'\u2194', U'\u25B2', U'\u25BC'};

constexpr std::array<char32_t, 129> high_glyphs = {
    U'\u2302',  // 127
    U'Ç',      U'ü',      U'é',      U'â',      U'ä',      U'à',      U'å',      U'ç',
    U'ê',      U'ë',      U'è',      U'ï',      U'î',      U'ì',      U'Ä',      U'Å',
    U'É',      U'æ',      U'Æ',      U'ô',      U'ö',      U'ò',      U'û',      U'ù',
    U'ÿ',      U'Ö',      U'Ü',      U'¢',      U'£',      U'¥',      U'\u20A7', U'\u0192',
    U'á',      U'í',      U'ó',      U'ú',      U'ñ',      U'Ñ',      U'ª',      U'º',
    U'¿',      U'\u2310', U'¬',      U'½',      U'¼',      U'¡',      U'«',      U'»',
    U'\u2591', U'\u2592', U'\u2593', U'\u2502', U'\u2524', U'\u2561', U'\u2562', U'\u2556',
    U'\u2555', U'\u2563', U'\u2551', U'\u2557', U'\u255D', U'\u255C', U'\u255B', U'\u2510',
    U'\u2514', U'\u2534', U'\u252C', U'\u251C', U'\u2500', U'\u253C', U'\u255E', U'\u255F',
    U'\u255A', U'\u2554', U'\u2569', U'\u2566', U'\u2560', U'\u2550', U'\u256C', U'\u2567',
    U'\u2568', U'\u2564', U'\u2565', U'\u2559', U'\u2558', U'\u2552', U'\u2553', U'\u256B',
    U'\u256A', U'\u2518', U'\u250C', U'\u2588', U'\u2584', U'\u258C', U'\u2590', U'\u2580',
    U'\u03B1', U'ß',      U'\u0393', U'\u03C0', U'\u03A3', U'\u03C3', U'µ',      U'\u03C4',
    U'\u03A6', U'\u0398', U'\u03A9', U'\u03B4', U'\u221E', U'\u03C6', U'\u03B5', U'\u2229',
    U'\u2261', U'±',      U'\u2265', U'\u2264', U'\u2320', U'\u2321', U'÷',      U'\u2248',
    U'°',      U'\u2219', U'·',      U'\u221A', U'\u207F', U'²',      U'\u25A0', U'\u00A0'};

void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Decodes one UTF-8 character at `at`, advancing it; a malformed byte gives U+FFFD.
char32_t next_utf8(std::string_view text, std::size_t& at) {
    const auto lead = static_cast<unsigned char>(text[at++]);
    int extra = lead < 0x80           ? 0
                : (lead >> 5) == 0x6  ? 1
                : (lead >> 4) == 0xE  ? 2
                : (lead >> 3) == 0x1E ? 3
                                      : -1;
    if (extra < 0) {
        return U'\uFFFD';
    }
    auto c = static_cast<char32_t>(extra == 0 ? lead : lead & (0x3F >> extra));
    for (; extra > 0; --extra) {
        if (at >= text.size() || (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80) {
            return U'\uFFFD';
        }
        c = (c << 6) | (static_cast<unsigned char>(text[at++]) & 0x3F);
    }
    return c;
}

}  // namespace

char32_t cp437_to_unicode(std::uint8_t byte) {
    if (byte < 32) {
        return low_glyphs[byte];
    }
    if (byte < 127) {
        return byte;
    }
    return high_glyphs[byte - 127];
}

namespace {

// The bytes 1-31 and 127-255 by their glyphs, for the way back; the lower byte first where two
// had the same glyph.
struct ByGlyph {
    char32_t glyph;
    std::uint8_t byte;
};

constexpr auto bytes_by_glyph = [] {
    std::array<ByGlyph, 31 + 129> table{};
    std::size_t at = 0;
    for (std::size_t byte = 1; byte < 32; ++byte) {
        table[at++] = {low_glyphs[byte], static_cast<std::uint8_t>(byte)};
    }
    for (std::size_t byte = 127; byte < 256; ++byte) {
        table[at++] = {high_glyphs[byte - 127], static_cast<std::uint8_t>(byte)};
    }
    std::sort(table.begin(), table.end(), [](const ByGlyph& a, const ByGlyph& b) {
        return a.glyph != b.glyph ? a.glyph < b.glyph : a.byte < b.byte;
    });
    return table;
}();

}  // namespace

std::optional<std::uint8_t> unicode_to_cp437(char32_t character) {
    if (character >= 32 && character < 127) {
        return static_cast<std::uint8_t>(character);
    }
    const auto found = std::lower_bound(
        bytes_by_glyph.begin(), bytes_by_glyph.end(), character,
        [](const ByGlyph& entry, char32_t wanted) { return entry.glyph < wanted; });
    if (found == bytes_by_glyph.end() || found->glyph != character) {
        return std::nullopt;
    }
    return found->byte;
}

std::string cp437_to_utf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char byte : text) {
        append_utf8(out, cp437_to_unicode(static_cast<std::uint8_t>(byte)));
    }
    return out;
}

std::string utf8_to_cp437(std::string_view text) {
    std::string out(text.size(), '\0');  // never more bytes than the UTF-8 has
    std::size_t length = 0;
    for (std::size_t at = 0; at < text.size();) {
        const auto byte = static_cast<unsigned char>(text[at]);
        if (byte >= 32 && byte < 127) {
            out[length++] = static_cast<char>(byte);
            ++at;
            continue;
        }
        out[length++] = static_cast<char>(unicode_to_cp437(next_utf8(text, at)).value_or('?'));
    }
    out.resize(length);
    return out;
}

}  // namespace trasfo::console
