// The console: an 80x25 text screen of code page 437 cells, the PC keyboard, plain text files,
// line entry, tones and external commands. Everything above this room works on the virtual
// screen kept here; a Terminal (the real one of the platform, or the headless one of
// headless_terminal.h for tests) shows it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "console/keyboard.h"
#include "console/number_text.h"
#include "console/screen.h"
#include "console/text_file.h"

namespace trasfo::console {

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
    // Shows the screen the program clears last, just before it ends: every cell blank. A
    // terminal whose screen for the program goes when the program leaves it may clear it in
    // its own default colours instead, which costs least.
    virtual void present_last_clear(const Screen& screen) { present(screen); }
    // Waits for the next keystroke, keys typed ahead first. Nothing when the input has ended
    // for good (the terminal is gone, the script is over).
    virtual std::optional<Keystroke> next_keystroke() = 0;
    // Whether next_keystroke() has a keystroke that has already arrived, so that it would not
    // wait. A terminal that cannot tell says no, and every key is then shown on its own.
    virtual bool keystroke_waiting() { return false; }
    virtual void bell() = 0;
    // Starts the notes and returns at once; they sound one after the other in the background.
    virtual void play_notes(std::span<const Note> notes) = 0;
    // Runs a command line through the command processor and returns how it ended.
    virtual CommandOutcome run_command(const std::string& command_line) = 0;
    // Shows the screen with a question on it and waits for the key that answers it: a terminal
    // too small to show the screen shows the question instead and takes the key all the same.
    virtual std::optional<Keystroke> next_answer(const Screen& screen, std::string_view question) {
        (void)question;
        present(screen);
        return next_keystroke();
    }
};

// ---------------------------------------------------------------------------------------------
// Line entry

// What a line entry may do beyond the classic one, where Esc only erases what was typed and the
// answer is read as one item ("Redo from start" when more follows a comma).
struct LineRules {
    std::string_view initial;   // already typed when the entry opens
    bool esc_gives_up = false;  // Esc on an empty entry ends it, nothing entered
    bool whole_line = false;    // the text as typed, commas included
    bool line_end = true;       // a line end after the entry (on the last row it scrolls);
                                // without one the text is taken whole
};

enum class LineEnding { entered, given_up, input_ended };

struct LineAnswer {
    LineEnding ending = LineEnding::entered;
    std::string text;  // when entered
};

// ---------------------------------------------------------------------------------------------
// The console: the screen, a terminal behind it, and the directory its text files are found in.

class Console {
  public:
    // File names are taken relative to the directory (the current one for the program), opened
    // once, by the first file operation. The process ignores SIGXFSZ from here on: a write past
    // the file size limit fails as a full disk would.
    explicit Console(std::unique_ptr<Terminal> terminal, std::filesystem::path directory = ".",
                     StepOpening opening = StepOpening::kernel_beneath);
    ~Console() = default;
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    Screen& screen() { return screen_; }
    const Screen& screen() const { return screen_; }
    Terminal& terminal() { return *terminal_; }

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
    // Shows the cleared screen the program ends on: see Terminal::present_last_clear.
    void present_last_clear();

    // Keyboard: shows the screen, then waits for one keystroke. Once the input has ended every
    // call gives Esc, and input_ended() tells so.
    Keystroke read_keystroke();
    bool input_ended() const { return input_ended_; }
    // The scan code of the next keystroke: the key code the commands act on.
    std::uint8_t read_key_code() { return read_keystroke().scan_code; }
    // As read_key_code(), but a keystroke that has already arrived is taken without showing the
    // screen first: keys that come together are all acted on before one frame is written. The
    // frame owed is shown before anything that waits for the user or sounds: a prompt, a
    // message, a command, a tone.
    std::uint8_t read_key_code_in_burst();
    // The key that answers a question shown on the screen (see Terminal::next_answer); Esc once
    // the input has ended.
    Keystroke read_answer(std::string_view question);

    // One line of text after a prompt, as code page 437 bytes; nothing when the input ended.
    std::optional<std::string> read_line(std::string_view prompt);
    // The same under other rules (see LineRules), telling how the entry ended.
    LineAnswer read_line(std::string_view prompt, const LineRules& rules);

    void bell() {
        show_owed_frame();
        terminal_->bell();
    }
    void play_notes(std::span<const Note> notes) {
        show_owed_frame();
        terminal_->play_notes(notes);
    }
    // Shows the screen, then runs the command line and waits for it.
    CommandOutcome run_command(const std::string& command_line);

    // Files. A file created for writing is written beside its target and takes the target's
    // place only when finished complete, so a failure leaves the earlier file intact; it keeps
    // the mode, owner and group of the file it replaces. Only a regular file is replaced. A name
    // may name a directory, as typed, relative or absolute; its last part is resolved beneath
    // that directory (the console's when it names none), and a symbolic link that leads out of
    // it is never followed, for reading or writing. Names are code page 437 and reach the file
    // system as UTF-8; where no file has the name as given but one differs from it only in the
    // letter case of a-z, that file is used.
    FileWriter create_text_file(std::string_view name);
    FileReader open_text_file(std::string_view name);
    // The same for a name as the user typed it, the ending (".dat") appended only after the
    // typed name was found to name a file (see check_typed_name).
    FileWriter create_typed_file(std::string_view typed_name, std::string_view ending);
    FileReader open_typed_file(std::string_view typed_name, std::string_view ending);
    // Removes the temporaries that programs of this host and this user, ended without finishing
    // their write (killed, say), left in the directory; a temporary of a program still running
    // stays, and so does everything that is not exactly such a temporary.
    void remove_stale_temporaries();

  private:
    const WorkingDirectory& working_directory();
    void show_owed_frame() {
        if (frame_owed_) {
            present();
        }
    }

    Screen screen_;
    ItemMemory items_;
    std::unique_ptr<Terminal> terminal_;
    std::filesystem::path directory_path_;
    StepOpening step_opening_;
    std::optional<WorkingDirectory> directory_;
    bool input_ended_ = false;
    bool frame_owed_ = false;  // keys were taken in a burst since the screen was last shown
};

}  // namespace trasfo::console
