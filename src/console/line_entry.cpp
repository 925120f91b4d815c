// Line entry: one line typed after a prompt, with the editing keys of the entry.
#include <algorithm>
#include <utility>

#include "console/console.h"

namespace trasfo::console {

namespace {

constexpr std::size_t longest_entry = 255;

// The line being typed: its characters, the editing position, and where it stands on screen.
class LineEntry {
  public:
    LineEntry(Screen& screen, Console& console)
        : screen_(screen),
          console_(console),
          start_row_(screen.cursor_row()),
          start_column_(screen.cursor_column()) {}

    const std::string& text() const { return text_; }

    // Acts on one key; true when it was Enter.
    bool handle(Keystroke keystroke) {
        if (keystroke.character >= 32 && keystroke.character != 127) {
            type(static_cast<char>(keystroke.character));
            return false;
        }
        switch (keystroke.scan_code) {
            case key::enter:
                return true;
            case key::insert:
                inserting_ = !inserting_;
                break;
            case key::backspace:
                if (at_ > 0) {
                    erase(--at_);
                }
                break;
            case key::del:
                if (at_ < text_.size()) {
                    erase(at_);
                }
                break;
            case key::left:
                at_ -= at_ > 0 ? 1 : 0;
                break;
            case key::right:
                if (at_ == text_.size() && !grow(' ')) {
                    break;
                }
                ++at_;
                break;
            case key::home:
                at_ = 0;
                break;
            case key::end:
                at_ = text_.size();
                break;
            case key::esc:
                blank(0, text_.size());
                text_.clear();
                at_ = 0;
                break;
            case 0:
                console_.bell();
                break;
            default:
                break;
        }
        place_cursor(at_);
        return false;
    }

    // Puts the cursor just after the entry, where the line end follows: in the pending state when
    // the entry (or the prompt before an empty one) ends in column 80.
    void finish() {
        const int end = linear(text_.size());
        if (end % screen_columns == 0 && (!text_.empty() || start_column_ == pending_column)) {
            screen_.move_cursor(std::min(end / screen_columns, screen_rows), pending_column);
        } else {
            place_cursor(text_.size());
        }
    }

  private:
    void type(char character) {
        if (at_ < text_.size() && !inserting_) {
            text_[at_] = character;
        } else if (text_.size() < longest_entry) {
            text_.insert(at_, 1, character);
        } else {
            console_.bell();  // a full entry takes no more, and the cursor stays
            return;
        }
        show_from(at_);
        ++at_;
        place_cursor(at_);
    }

    bool grow(char character) {
        if (text_.size() >= longest_entry) {
            console_.bell();
            return false;
        }
        text_ += character;
        show_from(text_.size() - 1);
        return true;
    }

    void erase(std::size_t index) {
        text_.erase(index, 1);
        show_from(index);
        blank(text_.size(), text_.size() + 1);
    }

    void show_from(std::size_t index) {
        for (std::size_t i = index; i < text_.size(); ++i) {
            show(i, static_cast<std::uint8_t>(text_[i]));
        }
    }

    void blank(std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i) {
            show(i, ' ');
        }
    }

    // The screen cell of entry position i, counted on from the start position.
    // Entry position i counted in cells from the top left of the screen.
    int linear(std::size_t i) const {
        return (start_row_ - 1) * screen_columns + (start_column_ - 1) + static_cast<int>(i);
    }

    bool cell_of(std::size_t i, int& row, int& column) const {
        row = linear(i) / screen_columns + 1;
        column = linear(i) % screen_columns + 1;
        return row <= screen_rows;
    }

    void show(std::size_t i, std::uint8_t character) {
        int row = 0, column = 0;
        if (cell_of(i, row, column)) {
            screen_.move_cursor(row, column);
            screen_.put_character(character);
        }
    }

    void place_cursor(std::size_t i) {
        int row = 0, column = 0;
        if (cell_of(i, row, column)) {
            screen_.move_cursor(row, column);
        }
    }

    Screen& screen_;
    Console& console_;
    int start_row_;
    int start_column_;
    std::string text_;
    std::size_t at_ = 0;
    bool inserting_ = false;
};

bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

// The entry read as one text item; nothing when something other than blanks follows it.
std::optional<std::string> text_item(std::string_view entry) {
    std::size_t at = 0;
    while (at < entry.size() && is_blank(entry[at])) {
        ++at;
    }
    std::string_view rest = entry.substr(at);
    std::string_view item;
    std::string_view after;
    if (!rest.empty() && rest.front() == '"') {
        const std::size_t close = rest.find('"', 1);
        item = rest.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1);
        after = close == std::string_view::npos ? std::string_view{} : rest.substr(close + 1);
    } else {
        const std::size_t comma = rest.find(',');
        item = rest.substr(0, comma);
        after = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma);
        while (!item.empty() && item.back() == ' ') {
            item.remove_suffix(1);
        }
    }
    for (char c : after) {
        if (!is_blank(c)) {
            return std::nullopt;
        }
    }
    return std::string(item);
}

}  // namespace

std::optional<std::string> Console::read_line(std::string_view prompt) {
    LineAnswer answer = read_line(prompt, LineRules{});
    if (answer.ending != LineEnding::entered) {
        return std::nullopt;
    }
    return std::move(answer.text);
}

LineAnswer Console::read_line(std::string_view prompt, const LineRules& rules) {
    for (;;) {
        screen_.put_characters(prompt);
        LineEntry entry(screen_, *this);
        for (const char character : rules.initial) {
            entry.handle({static_cast<std::uint8_t>(character), 0});
        }
        screen_.show_cursor(true);
        bool entered = false;
        while (!entered) {
            const Keystroke keystroke = read_keystroke();
            if (input_ended_) {
                screen_.show_cursor(false);
                return {LineEnding::input_ended, {}};
            }
            if (rules.esc_gives_up && keystroke.scan_code == key::esc && entry.text().empty()) {
                screen_.show_cursor(false);
                return {LineEnding::given_up, {}};
            }
            entered = entry.handle(keystroke);
        }
        entry.finish();
        screen_.show_cursor(false);
        if (!rules.line_end) {
            return {LineEnding::entered, entry.text()};
        }
        screen_.line_end();
        if (rules.whole_line) {
            return {LineEnding::entered, entry.text()};
        }
        if (auto item = text_item(entry.text())) {
            return {LineEnding::entered, std::move(*item)};
        }
        screen_.line_end();
        screen_.put_characters("Redo from start");
        screen_.line_end();
    }
}

}  // namespace trasfo::console
