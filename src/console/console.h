// The console: an 80x25 text screen of code page 437 cells, the PC keyboard, plain text files,
// line entry, tones and external commands. Everything above this room works on the virtual
// screen kept here; a Terminal (a real one, or the headless one for tests) shows it.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace trasfo::console {

// ---------------------------------------------------------------------------------------------
// Screen geometry, colours, cells

inline constexpr int screen_rows = 25;
inline constexpr int screen_columns = 80;
// The cursor stands here after a character went into column 80 and before the next one.
inline constexpr int pending_column = screen_columns + 1;

// The 16 PC text colours.
namespace colour {
inline constexpr int black = 0, blue = 1, green = 2, cyan = 3, red = 4, magenta = 5, brown = 6,
                     light_grey = 7, dark_grey = 8, light_blue = 9, light_green = 10,
                     light_cyan = 11, light_red = 12, light_magenta = 13, yellow = 14,
                     bright_white = 15;
}

// Whether a print operation ends its line after the item.
enum class LineEnd : bool { no, yes };

struct Colours {
    std::uint8_t foreground = colour::light_grey;
    std::uint8_t background = colour::black;
    friend bool operator==(Colours, Colours) = default;
};

struct Cell {
    std::uint8_t character = ' ';  // a code page 437 byte
    Colours colours;
    friend bool operator==(const Cell&, const Cell&) = default;
};

// ---------------------------------------------------------------------------------------------
// Number text and field formats

// The plain text of a number: a sign position (space or '-'), then at most seven significant
// digits in fixed or scientific form, without the trailing space that printing adds.
std::string plain_number_text(float value);

// An item for a numeric field format: a number for a numeric field, a text for a string field.
using FormatItem = std::variant<float, std::string_view>;

// Renders the items through a numeric field format ("###.#", "#.###", "\     \", literal text).
// A number that cannot be shown (NaN, infinity) fills its field's width with '-'.
std::string format_items(std::string_view format, std::span<const FormatItem> items);

// Receives a text piece by piece, so that number text can be written without building a
// std::string (the screen takes it this way while the main loop runs).
class TextSink {
  public:
    virtual void write(std::string_view text) = 0;

  protected:
    ~TextSink() = default;
};

// The longest plain number text: sign, seven digits, point and a power of ten such as E-45.
inline constexpr std::size_t longest_plain_number_text = 13;

// The same texts as plain_number_text and format_items, written into a sink.
void plain_number_text(float value, TextSink& out);
void format_items(std::string_view format, std::span<const FormatItem> items, TextSink& out);

// The single-precision number nearest to a decimal text: optional sign, digits with an optional
// point, optional exponent (E or D). Stops at the first character that does not fit; a text
// without digits gives 0. Never gives an infinity or NaN: a magnitude beyond the largest single
// gives the largest single of that sign.
float number_from_text(std::string_view text);

// Letters a-z raised to A-Z; every other byte unchanged.
std::string upper_case(std::string_view text);

// ---------------------------------------------------------------------------------------------
// Code page 437

// The Unicode character that a code page 437 byte stands for.
char32_t cp437_to_unicode(std::uint8_t byte);
// The code page 437 byte for a Unicode character, if code page 437 has it.
std::optional<std::uint8_t> unicode_to_cp437(char32_t character);
std::string cp437_to_utf8(std::string_view text);
// A UTF-8 text as code page 437 bytes; characters that code page 437 lacks become '?'.
std::string utf8_to_cp437(std::string_view text);

// ---------------------------------------------------------------------------------------------
// The virtual screen and its writing rules

class Screen {
  public:
    Screen();

    // Rows and columns count from 1.
    const Cell& cell(int row, int column) const;
    // The 80 cells of a row.
    std::span<const Cell, screen_columns> row(int row) const;
    Colours colours() const { return colours_; }
    int cursor_row() const { return cursor_row_; }
    int cursor_column() const { return cursor_column_; }  // pending_column when pending
    bool cursor_visible() const { return cursor_visible_; }
    void show_cursor(bool visible) { cursor_visible_ = visible; }

    void set_text_area(int top, int bottom);
    void clear_screen();
    void set_colours(int foreground, int background);
    void set_colours(int foreground);
    void move_cursor(int row, int column);
    void move_cursor_to_column(int column);

    // One character by the three writing steps: pending line end, the cell, the column.
    void put_character(std::uint8_t character);
    // Characters one by one, with no fit rule (formatted output, line-entry prompts).
    void put_characters(std::string_view text);
    // Column 1 of the next row, or a scroll of the text area on its last row.
    void line_end();

    // A text item, with the fit rule.
    void print_text(std::string_view text, LineEnd end_line);
    // The plain number text and one space, with the fit rule.
    void print_number(float value, LineEnd end_line);
    // Items through a numeric field format, without the fit rule.
    void print_formatted(std::string_view format, std::initializer_list<FormatItem> items,
                         LineEnd end_line);

    // What changed since the frame before, for whoever shows the screen. Frame 0 is a new
    // screen, changed everywhere; each start_next_frame() ends a frame that has been shown.
    std::uint64_t frame() const { return frame_; }
    void start_next_frame();
    // The columns of a row within which every cell that changed in this frame lies; empty
    // (first > last) for a row that did not change.
    struct ChangedColumns {
        int first = 1;
        int last = screen_columns;
        bool empty() const { return first > last; }
    };
    ChangedColumns changed_columns(int row) const {
        return changes_by_row_[static_cast<std::size_t>(row - 1)];
    }
    // Grows with every cell that changes, and never goes back: equal counts mean an unchanged
    // screen. Scrolls are counted apart too, since they move every cell of the text area.
    std::uint64_t cell_changes() const { return cell_changes_; }
    std::uint64_t scrolls() const { return scrolls_; }

  private:
    void fit(std::size_t length);
    Cell& at(int row, int column);
    void set_cell(int row, int column, Cell cell);
    void note_row_changed(int row);

    std::vector<Cell> cells_;
    Colours colours_;
    int top_ = 1, bottom_ = screen_rows;
    int cursor_row_ = 1, cursor_column_ = 1;
    bool cursor_visible_ = false;
    std::uint64_t frame_ = 0;
    std::array<ChangedColumns, screen_rows> changes_by_row_{};
    std::uint64_t cell_changes_ = 0;
    std::uint64_t scrolls_ = 0;
};

// ---------------------------------------------------------------------------------------------
// Items at fixed places, written again on every pass (the values and results of a form)

// Remembers what the items of the last pass wrote, so that a pass writes again only the items
// whose place, colours or text changed. That holds while nothing else changed a cell of the
// screen since the last pass and no two items share a cell; otherwise every item is written,
// in order. Either way the screen ends as if every item had been written: cells, cursor and
// colours.
class ItemMemory {
  public:
    void begin(const Screen& screen);
    void end(Screen& screen);

    // The format and the text must outlive the memory (the program's are constants): an item
    // is known again by the place of its text, not by its characters.
    // A number through a numeric field format at a place: move_cursor, then print_formatted.
    void number(Screen& screen, int row, int column, std::string_view format, float value);
    // The plain number text at a place, then a line end: move_cursor, then print_number.
    void number_line(Screen& screen, int row, int column, float value);
    // A text at a place: move_cursor, then print_text without a line end.
    void text(Screen& screen, int row, int column, std::string_view text);
    // A place of the pass that writes nothing this time.
    void nothing();
    // The next pass writes every item.
    void forget() { remembered_ = false; }

  private:
    enum class Kind : std::uint8_t { nothing, number, number_line, text };
    // What an item writes, all of it.
    struct Key {
        Kind kind = Kind::nothing;
        std::uint8_t row = 0;
        std::uint8_t column = 0;
        Colours colours;
        std::uint32_t value_bits = 0;
        const char* text = nullptr;  // the format, or the text
        std::size_t text_length = 0;
        friend bool operator==(const Key&, const Key&) = default;
    };
    struct Item {
        Key key;
        // What it wrote: the cells from first_cell up to end_cell, counted from 0 at the top
        // left, and where it left the cursor.
        int first_cell = 0;
        int end_cell = 0;
        int cursor_row = 1;
        int cursor_column = 1;
        bool moved = false;  // its cells are not those of the pass before

        bool shares_cells_with(const Item& other) const {
            return first_cell < other.end_cell && other.first_cell < end_cell;
        }
    };
    void take(Screen& screen, const Key& key);
    static void write(Screen& screen, Item& item);
    bool any_items_share_cells() const;

    static constexpr std::size_t capacity = 64;
    std::array<Item, capacity> items_{};
    std::size_t count_ = 0;
    std::size_t at_ = 0;
    bool in_pass_ = false;
    bool trusted_ = false;     // items like the last pass's may be left as they are
    bool remembered_ = false;  // a pass ended with every item kept
    bool shared_cells_ = false;
    bool overflowed_ = false;
    bool any_moved_ = false;
    std::uint64_t changes_at_end_ = 0;
};

// ---------------------------------------------------------------------------------------------
// Keyboard

// The PC scan codes of the keys the program acts on.
namespace key {
inline constexpr std::uint8_t esc = 1, minus = 12, plus = 13, backspace = 14, tab = 15, enter = 28,
                              s = 31, f = 33, l = 38, m = 50, f1 = 59, f2 = 60, home = 71, up = 72,
                              page_up = 73, keypad_minus = 74, left = 75, right = 77,
                              keypad_plus = 78, end = 79, down = 80, page_down = 81, insert = 82,
                              del = 83, ctrl_up = 141, ctrl_down = 145;
}

// One key press: its character (0 for keys without one) and its PC scan code. A key the
// platform cannot map has scan code 0.
struct Keystroke {
    std::uint8_t character = 0;
    std::uint8_t scan_code = 0;
    friend bool operator==(Keystroke, Keystroke) = default;
};

// ---------------------------------------------------------------------------------------------
// Tones

struct Note {
    int frequency_hz = 0;
    double duration_ms = 0;
};

// ---------------------------------------------------------------------------------------------
// External commands

// How a command ended: its exit status (128 + N when signal N ended it), or, when no command
// processor could be started, why not (an errno value).
struct CommandOutcome {
    int exit_status = 0;
    int start_error = 0;
    friend bool operator==(CommandOutcome, CommandOutcome) = default;
};

// ---------------------------------------------------------------------------------------------
// What the console needs of a terminal: show the screen, deliver keys, sound, run a command.

class Terminal {
  public:
    virtual ~Terminal() = default;
    // Shows the screen as it is now (cells, cursor). Called before every wait for a key.
    virtual void present(const Screen& screen) = 0;
    // Waits for the next keystroke, keys typed ahead first. Nothing when the input has ended
    // for good (the terminal is gone, the script is over).
    virtual std::optional<Keystroke> next_keystroke() = 0;
    virtual void bell() = 0;
    // Starts the notes and returns at once; they sound one after the other in the background.
    virtual void play_notes(std::span<const Note> notes) = 0;
    // Runs a command line through the command processor and returns how it ended.
    virtual CommandOutcome run_command(const std::string& command_line) = 0;
};

// A terminal without a display, for tests and benchmarks: keys come from a script, and what the
// console asked of it is kept for inspection.
class HeadlessTerminal : public Terminal {
  public:
    void type(Keystroke keystroke) { script.push_back(keystroke); }
    // Scan code only, character 0 (cursor keys, function keys, and the letter keys as the
    // program reads them).
    void press(std::uint8_t scan_code) { type({0, scan_code}); }
    // Each byte with the scan code of its key on a PC keyboard (Enter for '\r').
    void type_text(std::string_view cp437_text);

    void present(const Screen&) override { ++presents; }
    std::optional<Keystroke> next_keystroke() override;
    void bell() override { ++bells; }
    void play_notes(std::span<const Note> notes) override {
        tones.emplace_back(notes.begin(), notes.end());
    }
    CommandOutcome run_command(const std::string& command_line) override {
        commands.push_back(command_line);
        return command_outcome;
    }

    std::deque<Keystroke> script;
    int presents = 0;
    int bells = 0;
    std::vector<std::vector<Note>> tones;
    std::vector<std::string> commands;
    CommandOutcome command_outcome;  // what every command gives
};

// The PC scan code of the key that types a code page 437 character (0 when no key does).
std::uint8_t scan_code_of_character(std::uint8_t character);

// ---------------------------------------------------------------------------------------------
// Files

enum class FileError {
    none,
    not_found,          // no such file
    is_directory,       // a directory stands where the file should be
    not_a_file,         // a device or a pipe stands where the file should be
    permission_denied,  // the file or its directory may not be read or written
    name_refused,       // the file system refuses the name (too long, a missing directory)
    link_outside,       // a symbolic link leads out of the working directory
    directory_missing,  // the working directory itself no longer exists
    disk_full,          // no room left, or the file size limit reached
    write_failed,       // any other failure while writing
    read_failed,        // any other failure while reading
    end_of_file,        // the file ended before the number
    number_too_long,    // a number's text runs on past any number's length: no design file
    no_file_open,       // a read or write without an open file of that kind
};

// What went wrong, in a few Italian words for the user ("file inesistente").
std::string_view describe(FileError error);

struct [[nodiscard]] FileStatus {
    FileError error = FileError::none;
    bool ok() const { return error == FileError::none; }
};

struct [[nodiscard]] NumberRead {
    float value = 0;
    FileError error = FileError::none;
    bool ok() const { return error == FileError::none; }
};

// The file destination of the print operations.
struct ToFile {};
inline constexpr ToFile to_file{};

// ---------------------------------------------------------------------------------------------
// The console: the screen, a terminal behind it, one text file at a time.

class Console {
  public:
    // File names are taken relative to the directory (the current one for the program).
    explicit Console(std::unique_ptr<Terminal> terminal, std::filesystem::path directory = ".");
    ~Console();
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    Screen& screen() { return screen_; }
    const Screen& screen() const { return screen_; }
    Terminal& terminal() { return *terminal_; }
    const std::filesystem::path& directory() const { return directory_; }

    // The screen operations.
    void set_text_area(int top, int bottom) { screen_.set_text_area(top, bottom); }
    void clear_screen() { screen_.clear_screen(); }
    void set_colours(int foreground, int background) {
        screen_.set_colours(foreground, background);
    }
    void set_colours(int foreground) { screen_.set_colours(foreground); }
    void move_cursor(int row, int column) { screen_.move_cursor(row, column); }
    void move_cursor_to_column(int column) { screen_.move_cursor_to_column(column); }
    void print_text(std::string_view text, LineEnd end_line) { screen_.print_text(text, end_line); }
    void print_number(float value, LineEnd end_line) { screen_.print_number(value, end_line); }
    void print_formatted(std::string_view format, std::initializer_list<FormatItem> items,
                         LineEnd end_line) {
        screen_.print_formatted(format, items, end_line);
    }

    // The items of a pass (ItemMemory): between begin_items() and end_items() an item that
    // would write what it wrote in the last pass is left as it is.
    void begin_items() { items_.begin(screen_); }
    void end_items() { items_.end(screen_); }
    void print_number_item(int row, int column, std::string_view format, float value) {
        items_.number(screen_, row, column, format, value);
    }
    void print_number_line_item(int row, int column, float value) {
        items_.number_line(screen_, row, column, value);
    }
    void print_text_item(int row, int column, std::string_view text) {
        items_.text(screen_, row, column, text);
    }
    void skip_item() { items_.nothing(); }
    void forget_items() { items_.forget(); }

    // Shows the screen on the terminal now (reading a key does so by itself).
    void present();

    // Keyboard: shows the screen, then waits for one keystroke. Once the input has ended every
    // call gives Esc, and input_ended() tells so.
    Keystroke read_keystroke();
    bool input_ended() const { return input_ended_; }
    // The scan code of the next keystroke: the key code the commands act on.
    std::uint8_t read_key_code() { return read_keystroke().scan_code; }

    // One line of text after a prompt, as code page 437 bytes; nothing when the input ended.
    std::optional<std::string> read_line(std::string_view prompt);

    void bell() { terminal_->bell(); }
    void play_notes(std::span<const Note> notes) { terminal_->play_notes(notes); }
    // Shows the screen, then runs the command line and waits for it.
    CommandOutcome run_command(const std::string& command_line);

    // Files. A file created for writing is written beside its target and takes the target's
    // place only when it is closed complete, so a failure leaves the earlier file intact; it
    // keeps the mode, owner and group of the file it replaces. Only a regular file is replaced,
    // and never through a symbolic link that leads out of the directory. Names
    // are code page 437 and reach the file system as UTF-8; where no file has the name as
    // given but one differs from it only in the letter case of a-z, that file is used.
    FileStatus close_files();
    // Removes the temporaries that programs of this host, ended without finishing their write
    // (killed, say), left in the directory; a temporary of a program still running stays.
    void remove_stale_temporaries();
    FileStatus create_text_file(std::string_view name);
    FileStatus open_text_file(std::string_view name);
    NumberRead read_number();
    FileStatus print_text(ToFile, std::string_view text, LineEnd end_line);
    FileStatus print_number(ToFile, float value, LineEnd end_line);
    FileStatus print_formatted(ToFile, std::string_view format,
                               std::initializer_list<FormatItem> items, LineEnd end_line);

  private:
    struct OpenFile;
    FileStatus write_to_file(std::string_view bytes, LineEnd end_line);

    Screen screen_;
    ItemMemory items_;
    std::unique_ptr<Terminal> terminal_;
    std::filesystem::path directory_;
    std::unique_ptr<OpenFile> file_;
    bool input_ended_ = false;
};

// The file in the directory that a name stands for: the name itself when such a file exists or
// no other matches; otherwise the existing file whose name differs only in the case of a-z.
std::filesystem::path resolve_file_name(const std::filesystem::path& directory,
                                        std::string_view cp437_name);

}  // namespace trasfo::console
