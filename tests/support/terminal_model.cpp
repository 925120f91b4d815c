#include "support/terminal_model.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

namespace trasfo::testing {
namespace {

// The model's palette is the PC's: an RGB colour of one of its sixteen values is that index.
constexpr std::array<int, 16> pc_rgb_by_ansi = {
    0x000000, 0xAA0000, 0x00AA00, 0xAA5500, 0x0000AA, 0xAA00AA, 0x00AAAA, 0xAAAAAA,
    0x555555, 0xFF5555, 0x55FF55, 0xFFFF55, 0x5555FF, 0xFF55FF, 0x55FFFF, 0xFFFFFF,
};

std::optional<int> ansi_of_pc_rgb(int red, int green, int blue) {
    const int value = red << 16 | green << 8 | blue;
    for (std::size_t index = 0; index < pc_rgb_by_ansi.size(); ++index) {
        if (pc_rgb_by_ansi[index] == value) {
            return static_cast<int>(index);
        }
    }
    return std::nullopt;
}

constexpr unsigned char escape_byte = 0x1b;

// The DEC special graphics set, for the letters ` and a to ~ in G0.
constexpr std::array<char32_t, 32> line_drawing_characters = {
    U'◆', U'▒', U'␉', U'␌', U'␍', U'␊', U'°', U'±', U'␤', U'␋', U'┘', U'┐', U'┌', U'└', U'┼', U'⎺',
    U'⎻', U'─', U'⎼', U'⎽', U'├', U'┤', U'┴', U'┬', U'│', U'≤', U'≥', U'π', U'≠', U'£', U'·', U' '};

// Modes that change nothing the model keeps: cursor keys, cursor blinking, xterm's keyboard
// and mouse settings, bracketed paste.
constexpr std::array<int, 12> modes_without_cells = {1,    12,   1000, 1002, 1003, 1006,
                                                     1034, 1035, 1036, 1039, 2004, 1004};

bool is_blank(char32_t character) {
    return character == U' ';
}

}  // namespace

std::string printable(std::string_view bytes) {
    std::string text;
    for (const char byte : bytes) {
        if (byte == '\x1b') {
            text += "\\e";
        } else if (static_cast<unsigned char>(byte) < 0x20) {
            text += '^';
            text += static_cast<char>(byte + 0x40);
        } else {
            text += byte;
        }
    }
    return text;
}

bool looks_alike(const Appearance& first, const Appearance& second) {
    if (is_blank(first.character) && is_blank(second.character)) {
        return first.background == second.background;
    }
    return first == second;
}

TerminalModel::TerminalModel(int rows, int columns)
    : rows_(rows),
      columns_(columns),
      cells_(static_cast<std::size_t>(rows * columns)),
      touched_(cells_.size(), false),
      bottom_(rows) {}

const Appearance& TerminalModel::cell(int row, int column) const {
    return cells_[static_cast<std::size_t>((row - 1) * columns_ + column - 1)];
}

Appearance& TerminalModel::at(int row, int column) {
    return cells_[static_cast<std::size_t>((row - 1) * columns_ + column - 1)];
}

std::vector<bool> TerminalModel::take_touched_cells() {
    return std::exchange(touched_, std::vector<bool>(cells_.size(), false));
}

void TerminalModel::touch(int row, int from_column, int to_column) {
    for (int column = from_column; column <= to_column; ++column) {
        touched_[static_cast<std::size_t>((row - 1) * columns_ + column - 1)] = true;
    }
}

void TerminalModel::unknown(std::string sequence) {
    unknown_.push_back(printable(sequence));
}

void TerminalModel::feed(std::string_view bytes) {
    for (const char signed_byte : bytes) {
        const auto byte = static_cast<unsigned char>(signed_byte);
        switch (state_) {
            case State::ground:
                ground(byte);
                break;
            case State::escape:
                escape(byte);
                break;
            case State::charset:
                if (sequence_[1] == '(' || sequence_[1] == ')') {
                    line_drawing_[sequence_[1] == '(' ? 0 : 1] = byte == '0';
                }
                state_ = State::ground;
                break;
            case State::csi:
                csi(byte);
                break;
            case State::string:
                // Operating system commands end with BEL or ST, the other strings with ST.
                if (byte == 0x07) {
                    state_ = State::ground;
                } else if (byte == escape_byte) {
                    state_ = State::string_escape;
                }
                break;
            case State::string_escape:
                if (byte == '\\') {
                    state_ = State::ground;
                } else {
                    sequence_ = "\x1b";
                    escape(byte);
                }
                break;
        }
    }
}

void TerminalModel::ground(unsigned char byte) {
    if (utf8_missing_ > 0) {
        if ((byte & 0xC0) == 0x80) {
            utf8_value_ = (utf8_value_ << 6) | (byte & 0x3F);
            if (--utf8_missing_ == 0) {
                put(utf8_value_);
            }
            return;
        }
        utf8_missing_ = 0;
        put(U'\uFFFD');
    }
    if (byte < 0x20 || byte == 0x7F) {
        control(byte);
    } else if (byte < 0x80) {
        const bool drawn = line_drawing_[shifted_out_ ? 1 : 0] && byte >= 0x60 && byte <= 0x7E;
        put(drawn ? line_drawing_characters[byte - 0x60] : static_cast<char32_t>(byte));
    } else if ((byte & 0xE0) == 0xC0) {
        utf8_value_ = byte & 0x1F;
        utf8_missing_ = 1;
    } else if ((byte & 0xF0) == 0xE0) {
        utf8_value_ = byte & 0x0F;
        utf8_missing_ = 2;
    } else if ((byte & 0xF8) == 0xF0) {
        utf8_value_ = byte & 0x07;
        utf8_missing_ = 3;
    } else {
        put(U'\uFFFD');
    }
}

void TerminalModel::control(unsigned char byte) {
    switch (byte) {
        case escape_byte:
            state_ = State::escape;
            sequence_ = "\x1b";
            break;
        case '\r':
            move_to(row_, 1);
            break;
        case '\n':
        case '\v':
        case '\f':
            line_feed();
            break;
        case '\b':
            move_to(row_, column_ - 1);
            break;
        case '\t':
            move_to(row_, ((column_ - 1) / 8 + 1) * 8 + 1);
            break;
        case 0x0E:  // shift out: the G1 set
        case 0x0F:  // shift in: the G0 set
            shifted_out_ = byte == 0x0E;
            break;
        case 0x07:  // the bell
        case 0x00:
        case 0x7F:
            break;
        default:
            unknown(std::string(1, static_cast<char>(byte)));
            break;
    }
}

void TerminalModel::escape(unsigned char byte) {
    sequence_ += static_cast<char>(byte);
    state_ = State::ground;
    switch (byte) {
        case '[':
            state_ = State::csi;
            break;
        case ']':
        case '_':
        case 'P':
        case '^':
        case 'X':
            state_ = State::string;
            break;
        case '(':
        case ')':
        case '*':
        case '+':
            state_ = State::charset;
            break;
        case '7':
            saved_row_ = row_;
            saved_column_ = column_;
            break;
        case '8':
            move_to(saved_row_, saved_column_);
            break;
        case 'D':
            line_feed();
            break;
        case 'E':
            move_to(row_, 1);
            line_feed();
            break;
        case 'M':
            reverse_line_feed();
            break;
        case '=':  // the keypad's modes
        case '>':
        case '\\':
            break;
        case 'c': {  // a full reset
            std::vector<std::string> unknown = std::move(unknown_);
            *this = TerminalModel(rows_, columns_);
            unknown_ = std::move(unknown);
            touched_.assign(touched_.size(), true);
            break;
        }
        default:
            unknown(sequence_);
            break;
    }
}

struct TerminalModel::ControlSequence {
    char private_marker = 0;
    std::vector<int> parameters;  // -1 where a parameter was left out
    std::string intermediates;
    char final = 0;
    int parameter(std::size_t index, int fallback) const;
};

TerminalModel::ControlSequence TerminalModel::parse(std::string_view sequence) {
    ControlSequence parsed;
    std::string_view rest = sequence.substr(2);  // after ESC [
    if (!rest.empty() && rest.front() >= '<' && rest.front() <= '?') {
        parsed.private_marker = rest.front();
        rest.remove_prefix(1);
    }
    int value = -1;
    bool any = false;
    for (const char byte : rest.substr(0, rest.size() - 1)) {
        if (byte >= '0' && byte <= '9') {
            value = (value < 0 ? 0 : value * 10) + (byte - '0');
            any = true;
        } else if (byte == ';' || byte == ':') {
            parsed.parameters.push_back(value);
            value = -1;
            any = true;
        } else {
            parsed.intermediates += byte;
        }
    }
    if (any) {
        parsed.parameters.push_back(value);
    }
    parsed.final = rest.back();
    return parsed;
}

// A parameter, or its default where it was left out or is 0.
int TerminalModel::ControlSequence::parameter(std::size_t index, int fallback) const {
    if (index >= parameters.size() || parameters[index] <= 0) {
        return fallback;
    }
    return parameters[index];
}

void TerminalModel::csi(unsigned char byte) {
    sequence_ += static_cast<char>(byte);
    if (byte >= 0x40 && byte <= 0x7E) {
        state_ = State::ground;
        run_csi(parse(sequence_));
    } else if (byte < 0x20) {
        state_ = State::ground;
        unknown(sequence_);
    }
}

void TerminalModel::run_csi(const ControlSequence& parsed) {
    if (parsed.private_marker != 0) {
        run_private_csi(parsed);
        return;
    }
    if (!parsed.intermediates.empty()) {
        if (parsed.intermediates == "!" && parsed.final == 'p') {  // a soft reset
            foreground_ = background_ = -1;
            reverse_ = insert_mode_ = false;
            autowrap_ = cursor_visible_ = true;
            top_ = 1;
            bottom_ = rows_;
        } else {
            unknown(sequence_);
        }
        return;
    }
    const int count = parsed.parameter(0, 1);
    const int mode = parsed.parameters.empty() ? 0 : std::max(parsed.parameters[0], 0);
    switch (parsed.final) {
        case 'H':
        case 'f':
            move_to(parsed.parameter(0, 1), parsed.parameter(1, 1));
            break;
        case 'A':
            move_to(row_ - count, column_);
            break;
        case 'B':
            move_to(row_ + count, column_);
            break;
        case 'C':
            move_to(row_, column_ + count);
            break;
        case 'D':
            move_to(row_, column_ - count);
            break;
        case 'E':
            move_to(row_ + count, 1);
            break;
        case 'F':
            move_to(row_ - count, 1);
            break;
        case 'G':
        case '`':
            move_to(row_, count);
            break;
        case 'd':
            move_to(count, column_);
            break;
        case 'J':
            if (mode == 0) {
                erase(row_, column_, columns_);
                for (int row = row_ + 1; row <= rows_; ++row) {
                    erase(row, 1, columns_);
                }
            } else if (mode == 1) {
                for (int row = 1; row < row_; ++row) {
                    erase(row, 1, columns_);
                }
                erase(row_, 1, column_);
            } else {
                for (int row = 1; row <= rows_; ++row) {
                    erase(row, 1, columns_);
                }
            }
            break;
        case 'K':
            erase(row_, mode == 0 ? column_ : 1, mode == 1 ? column_ : columns_);
            break;
        case 'X':
            erase(row_, column_, std::min(column_ + count - 1, columns_));
            break;
        case '@':
            insert_blanks(count);
            break;
        case 'P':
            delete_characters(count);
            break;
        case 'L':
            if (row_ >= top_ && row_ <= bottom_) {
                scroll_down(row_, bottom_, count);
                move_to(row_, 1);
            }
            break;
        case 'M':
            if (row_ >= top_ && row_ <= bottom_) {
                scroll_up(row_, bottom_, count);
                move_to(row_, 1);
            }
            break;
        case 'S':
            scroll_up(top_, bottom_, count);
            break;
        case 'T':
            scroll_down(top_, bottom_, count);
            break;
        case 'b':
            for (int repeat = 0; repeat < count; ++repeat) {
                put(last_character_);
            }
            break;
        case 'm':
            select_graphic_rendition(parsed);
            break;
        case 'r':
            top_ = std::clamp(parsed.parameter(0, 1), 1, rows_);
            bottom_ = std::clamp(parsed.parameter(1, rows_), top_, rows_);
            move_to(1, 1);
            break;
        case 's':
            saved_row_ = row_;
            saved_column_ = column_;
            break;
        case 'u':
            move_to(saved_row_, saved_column_);
            break;
        case 'h':
        case 'l':
            if (mode == 4) {
                insert_mode_ = parsed.final == 'h';
            } else {
                unknown(sequence_);
            }
            break;
        case 't':  // window operations: title stack, reports
        case 'n':
        case 'c':
            break;
        default:
            unknown(sequence_);
            break;
    }
}

void TerminalModel::run_private_csi(const ControlSequence& parsed) {
    if (parsed.private_marker != '?' || parsed.final == 's' || parsed.final == 'r' ||
        parsed.final == 'u') {
        // xterm's own settings (key modifiers, modes saved and restored), and the question
        // for the keyboard protocol in use: none changes what the screen shows.
        return;
    }
    if (parsed.final != 'h' && parsed.final != 'l') {
        unknown(sequence_);
        return;
    }
    const bool set = parsed.final == 'h';
    for (const int mode : parsed.parameters) {
        if (mode == 25) {
            cursor_visible_ = set;
        } else if (mode == 7) {
            autowrap_ = set;
        } else if (mode == 1049 || mode == 1047 || mode == 47) {
            // The alternate screen, entered clear; the screen left behind is not kept.
            if (set && mode == 1049) {
                saved_row_ = row_;
                saved_column_ = column_;
            }
            for (int row = 1; row <= rows_; ++row) {
                erase(row, 1, columns_);
            }
            if (!set && mode == 1049) {
                move_to(saved_row_, saved_column_);
            }
        } else if (std::find(modes_without_cells.begin(), modes_without_cells.end(), mode) ==
                   modes_without_cells.end()) {
            unknown(sequence_);
        }
    }
}

void TerminalModel::select_graphic_rendition(const ControlSequence& parsed) {
    std::vector<int> parameters = parsed.parameters;
    if (parameters.empty()) {
        parameters.push_back(0);
    }
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        const int value = std::max(parameters[i], 0);
        if (value == 0) {
            foreground_ = background_ = -1;
            reverse_ = bold_ = false;
        } else if (value == 1 || value == 22) {
            bold_ = value == 1;
        } else if (value == 7 || value == 27) {
            reverse_ = value == 7;
        } else if (value >= 30 && value <= 37) {
            foreground_ = value - 30;
        } else if (value >= 40 && value <= 47) {
            background_ = value - 40;
        } else if (value >= 90 && value <= 97) {
            foreground_ = value - 90 + 8;
        } else if (value >= 100 && value <= 107) {
            background_ = value - 100 + 8;
        } else if (value == 39) {
            foreground_ = -1;
        } else if (value == 49) {
            background_ = -1;
        } else if ((value == 38 || value == 48) && i + 2 < parameters.size() &&
                   parameters[i + 1] == 5) {
            (value == 38 ? foreground_ : background_) = parameters[i + 2];
            i += 2;
        } else if ((value == 38 || value == 48) && i + 4 < parameters.size() &&
                   parameters[i + 1] == 2 &&
                   ansi_of_pc_rgb(parameters[i + 2], parameters[i + 3], parameters[i + 4])) {
            (value == 38 ? foreground_ : background_) =
                *ansi_of_pc_rgb(parameters[i + 2], parameters[i + 3], parameters[i + 4]);
            i += 4;
        } else if (value == 38 || value == 48) {
            unknown(sequence_);
            return;
        }
        // Dim, italic, underline, blink, invisible and their ends leave the colours.
    }
}

void TerminalModel::put(char32_t character) {
    if (wrap_pending_ && autowrap_) {
        column_ = 1;
        line_feed();
    }
    Appearance written{character, foreground_, background_};
    if (bold_ && written.foreground >= 0 && written.foreground < 8) {
        written.foreground += 8;
    }
    if (reverse_) {
        std::swap(written.foreground, written.background);
    }
    if (insert_mode_) {
        for (int column = columns_; column > column_; --column) {
            at(row_, column) = at(row_, column - 1);
        }
        touch(row_, column_, columns_);
    }
    at(row_, column_) = written;
    touch(row_, column_, column_);
    last_character_ = character;
    if (column_ < columns_) {
        ++column_;
    } else {
        wrap_pending_ = autowrap_;
    }
}

void TerminalModel::line_feed() {
    wrap_pending_ = false;
    if (row_ == bottom_) {
        scroll_up(top_, bottom_, 1);
    } else if (row_ < rows_) {
        ++row_;
    }
}

void TerminalModel::reverse_line_feed() {
    wrap_pending_ = false;
    if (row_ == top_) {
        scroll_down(top_, bottom_, 1);
    } else if (row_ > 1) {
        --row_;
    }
}

void TerminalModel::move_to(int row, int column) {
    row_ = std::clamp(row, 1, rows_);
    column_ = std::clamp(column, 1, columns_);
    wrap_pending_ = false;
}

void TerminalModel::scroll_up(int top, int bottom, int count) {
    count = std::min(count, bottom - top + 1);
    for (int row = top; row <= bottom; ++row) {
        for (int column = 1; column <= columns_; ++column) {
            at(row, column) = row + count <= bottom ? at(row + count, column) : blank();
        }
        touch(row, 1, columns_);
    }
}

void TerminalModel::scroll_down(int top, int bottom, int count) {
    count = std::min(count, bottom - top + 1);
    for (int row = bottom; row >= top; --row) {
        for (int column = 1; column <= columns_; ++column) {
            at(row, column) = row - count >= top ? at(row - count, column) : blank();
        }
        touch(row, 1, columns_);
    }
}

void TerminalModel::erase(int row, int from_column, int to_column) {
    wrap_pending_ = false;
    for (int column = from_column; column <= to_column; ++column) {
        at(row, column) = blank();
    }
    if (from_column <= to_column) {
        touch(row, from_column, to_column);
    }
}

void TerminalModel::insert_blanks(int count) {
    for (int column = columns_; column >= column_; --column) {
        at(row_, column) = column - count >= column_ ? at(row_, column - count) : blank();
    }
    touch(row_, column_, columns_);
    wrap_pending_ = false;
}

void TerminalModel::delete_characters(int count) {
    for (int column = column_; column <= columns_; ++column) {
        at(row_, column) = column + count <= columns_ ? at(row_, column + count) : blank();
    }
    touch(row_, column_, columns_);
    wrap_pending_ = false;
}

Appearance TerminalModel::blank() const {
    return {U' ', foreground_, background_};
}

}  // namespace trasfo::testing
