#include <array>

#include "console/console.h"

namespace trasfo::console {
namespace {

// The keys of the PC keyboard that type characters, by scan code: unshifted, then shifted.
struct CharacterKey {
    std::uint8_t scan_code;
    char plain;
    char shifted;
};

constexpr std::array<CharacterKey, 48> character_keys = {{
    {2, '1', '!'},  {3, '2', '@'},   {4, '3', '#'},  {5, '4', '$'},  {6, '5', '%'},
    {7, '6', '^'},  {8, '7', '&'},   {9, '8', '*'},  {10, '9', '('}, {11, '0', ')'},
    {12, '-', '_'}, {13, '=', '+'},  {16, 'q', 'Q'}, {17, 'w', 'W'}, {18, 'e', 'E'},
    {19, 'r', 'R'}, {20, 't', 'T'},  {21, 'y', 'Y'}, {22, 'u', 'U'}, {23, 'i', 'I'},
    {24, 'o', 'O'}, {25, 'p', 'P'},  {26, '[', '{'}, {27, ']', '}'}, {30, 'a', 'A'},
    {31, 's', 'S'}, {32, 'd', 'D'},  {33, 'f', 'F'}, {34, 'g', 'G'}, {35, 'h', 'H'},
    {36, 'j', 'J'}, {37, 'k', 'K'},  {38, 'l', 'L'}, {39, ';', ':'}, {40, '\'', '"'},
    {41, '`', '~'}, {43, '\\', '|'}, {44, 'z', 'Z'}, {45, 'x', 'X'}, {46, 'c', 'C'},
    {47, 'v', 'V'}, {48, 'b', 'B'},  {49, 'n', 'N'}, {50, 'm', 'M'}, {51, ',', '<'},
    {52, '.', '>'}, {53, '/', '?'},  {57, ' ', ' '},
}};

}  // namespace

std::uint8_t scan_code_of_character(std::uint8_t character) {
    switch (character) {
        case 8:
            return key::backspace;
        case 9:
            return key::tab;
        case 13:
            return key::enter;
        case 27:
            return key::esc;
        default:
            break;
    }
    if (character >= 1 && character <= 26) {  // Ctrl with a letter
        character = static_cast<std::uint8_t>('a' + character - 1);
    }
    for (const CharacterKey& k : character_keys) {
        if (k.plain == static_cast<char>(character) || k.shifted == static_cast<char>(character)) {
            return k.scan_code;
        }
    }
    return 0;
}

}  // namespace trasfo::console
