// A figure in a cell of the workshop's screen: always the cell's width, never more.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

#include "console/number_text.h"
#include "console/quick_number_text.h"
#include "console/screen.h"

namespace trasfo::workshop {

// The text of one cell, kept without the heap so that drawing a screen allocates nothing.
class CellText final : public console::TextSink {
  public:
    static constexpr std::size_t capacity = 32;
    void write(std::string_view text) override;
    std::string_view view() const { return {characters_.data(), length_}; }
    void clear() { length_ = 0; }

  private:
    std::array<char, capacity> characters_;  // only the first length_ are set
    std::size_t length_ = 0;
};

// A figure too large for its cell even without decimals fills the cell with this mark; the
// winding sheet, whose columns follow their figures, gives it in full.
inline constexpr char overflow_mark = '*';

// A value in a numeric field such as "##.##" or "####", in exactly the field's width: as the
// field shows it; when that is too wide, with fewer decimals in the same width; when even the
// whole number is too wide, the overflow mark. A value that is not a number shows as dashes.
CellText cell_figure(std::string_view field, float value);
CellText cell_figure(const console::NumericField& field, float value);

// The same text, in one of `room`'s texts: the common figures are written once, in its quick
// text, and not copied.
struct FigureRoom {
    console::QuickNumberText quick;
    CellText cell;
};
std::string_view cell_figure_in_full(const console::NumericField& field, float value,
                                     FigureRoom& room);
// Inline, so that a common figure costs its digits and little else.
inline std::string_view cell_figure(const console::NumericField& field, float value,
                                    FigureRoom& room) {
    const std::string_view quick = console::format_number_quickly(value, field, room.quick);
    if (quick.size() == static_cast<std::size_t>(field.width()) && !quick.starts_with('%')) {
        return quick;
    }
    return cell_figure_in_full(field, value, room);
}

// A cell's format: a numeric field such as "##.##" with the text before and after it, as in
// " ###.#", or a text field "\    \" that a text fills, cut to its width or blank after it.
struct FieldFormat {
    std::string_view before;
    console::NumericField field;
    std::string_view after;
    int width = 0;  // of the whole format, as it shows
    bool text = false;
    // Puts a value's figure, as cell_figure writes it in the field, at a place of a screen in
    // some colours (Screen::put_characters_at): worked out for this field alone where the format
    // is the program's own (cell<...>), none otherwise (put_figure then takes the general way).
    void (*put_number)(console::Screen& screen, int row, int column, console::Colours colours,
                       float value) noexcept = nullptr;
};
// The place of the first character at or after `from` that is not `skipped` (loops written
// out, which the compiler can also run under the undefined-behaviour checks).
constexpr std::size_t end_of_run(std::string_view format, std::size_t from, char skipped) {
    while (from < format.size() && format[from] == skipped) {
        ++from;
    }
    return from;
}
constexpr FieldFormat field_format(std::string_view format) {
    const auto width = static_cast<int>(format.size());
    if (!format.empty() && format.front() == '\\') {
        return {{}, {}, {}, width, true};
    }
    std::size_t first = 0;
    while (first < format.size() && format[first] != '#') {
        ++first;
    }
    const std::size_t point = end_of_run(format, first, '#');
    const bool has_point = point < format.size() && format[point] == '.';
    const std::size_t end = has_point ? end_of_run(format, point + 1, '#') : point;
    return {format.substr(0, first),
            {static_cast<int>(point - first), has_point,
             has_point ? static_cast<int>(end - point - 1) : 0},
            format.substr(end),
            width,
            false};
}

// A value's figure in a field at a place of a screen, by the general way.
void put_figure_in_full(console::Screen& screen, int row, int column, console::Colours colours,
                        const console::NumericField& field, float value) noexcept;
// The same for a value that a field's own quick route turned down: it does not fit the field
// there, or is no number, so the general quick route would turn it down too and is not tried.
void put_figure_beyond_quick(console::Screen& screen, int row, int column, console::Colours colours,
                             const console::NumericField& field, float value) noexcept;

// The same, the quick route and the write worked out for one field: its figure's width is known,
// and so the screen's loop over its characters is laid out for it.
template <console::NumericField field>
void put_field_figure(console::Screen& screen, int row, int column, console::Colours colours,
                      float value) noexcept {
    console::QuickNumberText text;
    const std::string_view quick = console::format_field_quickly<field>(value, text);
    constexpr auto width = static_cast<std::size_t>(field.width());
    if (!quick.empty()) {
        screen.put_characters_at(row, column, colours,
                                 std::span<const char, width>(quick.data(), width));
        return;
    }
    put_figure_beyond_quick(screen, row, column, colours, field, value);
}

// A format's figure at a place of a screen, as cell_figure writes it in the format's field.
inline void put_figure(const FieldFormat& format, console::Screen& screen, int row, int column,
                       console::Colours colours, float value) noexcept {
    if (format.put_number != nullptr) {
        format.put_number(screen, row, column, colours, value);
    } else {
        put_figure_in_full(screen, row, column, colours, format.field, value);
    }
}

// A format written as a template argument, so that each one is worked out once, when the
// program is built, and stands at one address.
template <std::size_t size>
struct FormatText {
    std::array<char, size - 1> characters{};
    consteval FormatText(const char (&text)[size]) {  // NOLINT(google-explicit-constructor)
        std::copy_n(text, size - 1, characters.begin());
    }
    constexpr std::string_view view() const { return {characters.data(), characters.size()}; }
};
template <FormatText format>
constexpr FieldFormat with_its_own_write() {
    constexpr FieldFormat plain = field_format(format.view());
    FieldFormat worked_out = plain;
    if constexpr (!plain.text) {
        worked_out.put_number = &put_field_figure<plain.field>;
    }
    return worked_out;
}
template <FormatText format>
inline constexpr FieldFormat cell = with_its_own_write<format>();

}  // namespace trasfo::workshop
