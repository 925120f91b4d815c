// What the save, load and report commands share: the name prompt on the form and writing lines
// that stop at the first failure.
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "app/state.h"

namespace trasfo::files {

// Where a command asks for its name and in which colours.
struct NamePrompt {
    std::string_view text;
    int foreground;
    int row;
    int column;
};

// Shows the prompt with the design name after it, then asks again over it: the entry starts
// where the name is shown. The name to use: the answer, or the design name for an empty one;
// nothing when the input has ended.
std::optional<std::string> ask_for_name(console::Console& console, const NamePrompt& prompt,
                                        std::string_view design_name);

// The main form and the design name upon it, in the colours the form leaves.
void draw_form_and_name(console::Console& console, std::string_view design_name);

// Writes lines to the console's open file. After the first failure nothing more is written, and
// status() keeps that failure.
class FileLines {
  public:
    explicit FileLines(console::Console& console) : console_(console) {}

    void text(std::string_view text);
    void number(float value);
    void formatted(std::string_view format, std::initializer_list<console::FormatItem> items);
    void blank(int count = 1);

    console::FileStatus status() const { return status_; }

  private:
    console::Console& console_;
    console::FileStatus status_;
};

}  // namespace trasfo::files
