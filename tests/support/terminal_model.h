// A model of a terminal of the xterm family: as much of xterm as the program and curses use,
// so that tests and the benchmark see which cells the bytes sent wrote and can check that the
// terminal ends up showing the program's screen.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace trasfo::testing {

// Terminal output made readable: ESC as \e, other control bytes as ^X.
std::string printable(std::string_view bytes);

// What a cell shows: its character and its colours (reverse video already applied).
struct Appearance {
    char32_t character = U' ';
    int foreground = -1;  // an ANSI colour index; -1 is the terminal's default colour
    int background = -1;
    friend bool operator==(const Appearance&, const Appearance&) = default;
};

// Whether two cells look the same to the eye: a blank shows its background only.
bool looks_alike(const Appearance& first, const Appearance& second);

class TerminalModel {
  public:
    TerminalModel(int rows, int columns);

    // Follows the bytes that a program sent to the terminal.
    void feed(std::string_view bytes);

    int rows() const { return rows_; }
    int columns() const { return columns_; }
    // Rows and columns count from 1.
    const Appearance& cell(int row, int column) const;
    bool cursor_visible() const { return cursor_visible_; }
    int cursor_row() const { return row_; }
    int cursor_column() const { return column_; }

    // The cells written, erased or shifted since the last call, each counted once.
    std::vector<bool> take_touched_cells();
    // Sequences the model does not know, in the order met (it skips them).
    const std::vector<std::string>& unknown_sequences() const { return unknown_; }

  private:
    enum class State { ground, escape, charset, csi, string, string_escape };
    struct ControlSequence;
    static ControlSequence parse(std::string_view sequence);

    void ground(unsigned char byte);
    void control(unsigned char byte);
    void escape(unsigned char byte);
    void csi(unsigned char byte);
    void run_csi(const ControlSequence& sequence);
    void run_private_csi(const ControlSequence& sequence);
    void select_graphic_rendition(const ControlSequence& sequence);

    void put(char32_t character);
    void line_feed();
    void reverse_line_feed();
    void move_to(int row, int column);
    void scroll_up(int top, int bottom, int count);
    void scroll_down(int top, int bottom, int count);
    void erase(int row, int from_column, int to_column);
    void insert_blanks(int count);
    void delete_characters(int count);
    Appearance blank() const;
    Appearance& at(int row, int column);
    void touch(int row, int from_column, int to_column);
    void unknown(std::string sequence);

    int rows_, columns_;
    std::vector<Appearance> cells_;
    std::vector<bool> touched_;
    int row_ = 1, column_ = 1;
    int saved_row_ = 1, saved_column_ = 1;
    bool wrap_pending_ = false;
    bool autowrap_ = true;
    bool insert_mode_ = false;
    bool cursor_visible_ = true;
    std::array<bool, 2> line_drawing_{};  // G0, G1: the DEC special graphics set
    bool shifted_out_ = false;            // G1 in use
    int top_ = 1, bottom_;                // the scrolling region
    int foreground_ = -1, background_ = -1;
    bool reverse_ = false;
    bool bold_ = false;  // shows base colours bright, as xterm does by default
    char32_t last_character_ = U' ';

    State state_ = State::ground;
    std::string sequence_;  // the escape sequence read so far
    char32_t utf8_value_ = 0;
    int utf8_missing_ = 0;
    std::vector<std::string> unknown_;
};

}  // namespace trasfo::testing
