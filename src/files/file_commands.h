// What the save, load and report commands share: writing lines that stop at the first failure.
#pragma once

#include <initializer_list>
#include <string_view>

#include "console/console.h"

namespace trasfo::files {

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
