// Pictures of the virtual screen for tests: its text as UTF-8 lines, its colours as a map of
// one letter per cell.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "console/console.h"

namespace trasfo::testing {

// Row (1-based) as 80 characters, code page 437 shown as UTF-8.
std::string row_text(const console::Screen& screen, int row);
// Part of a row: `length` cells from `column`.
std::string text_at(const console::Screen& screen, int row, int column, int length);
// All 25 rows, each followed by '\n'.
std::string screen_text(const console::Screen& screen);

// A letter per colour pair; cells in a pair the legend lacks show as '?'.
using ColourLegend = std::vector<std::pair<char, console::Colours>>;
std::string colour_row(const console::Screen& screen, int row, const ColourLegend& legend);
std::string colour_map(const console::Screen& screen, const ColourLegend& legend);

// Colours of one cell.
console::Colours colours_at(const console::Screen& screen, int row, int column);

}  // namespace trasfo::testing
