// Reading a measured core's dimensions and the area of its plates.
#include "workshop/measured_core.h"

#include <cassert>

namespace trasfo::workshop {
namespace {

constexpr int um_per_mm = 1000;
// Beyond this many digits before the point a value is out of every range.
constexpr int longest_whole_part = 6;
constexpr long long too_long_um = 10'000'000'000;

constexpr std::array<DimensionRule, 4> rule_table = {{
    {CoreDimension::tongue, "Larghezza della colonna", 5, 100},
    {CoreDimension::window_width, "Larghezza della finestra", 3, 100},
    {CoreDimension::window_height, "Altezza della finestra", 5, 200},
    {CoreDimension::stack, "Spessore del pacco", 5, 400},
}};

// In the order of CoreDimension.
constexpr std::array<int MeasuredCore::*, 4> dimension_members = {
    &MeasuredCore::tongue_um, &MeasuredCore::window_width_um, &MeasuredCore::window_height_um,
    &MeasuredCore::stack_um};

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && text.front() == ' ') {
        text.remove_prefix(1);
    }
    while (!text.empty() && text.back() == ' ') {
        text.remove_suffix(1);
    }
    return text;
}

// Digits with at most one point or comma, and a digit somewhere; false for anything else. A
// value too long to be read is given as longer than any core.
bool read_micrometres(std::string_view text, long long& um) {
    long long whole = 0, thousandths = 0;
    int whole_digits = 0, decimals = 0;
    bool separator = false, round_up = false;
    for (char c : text) {
        if (c == '.' || c == ',') {
            if (separator) {
                return false;
            }
            separator = true;
        } else if (!is_digit(c)) {
            return false;
        } else if (!separator) {
            if (whole > 0 || c != '0') {
                ++whole_digits;
            }
            if (whole_digits <= longest_whole_part) {
                whole = whole * 10 + (c - '0');
            }
        } else if (decimals < 3) {
            thousandths = thousandths * 10 + (c - '0');
            ++decimals;
        } else if (decimals++ == 3) {
            round_up = c >= '5';  // the first digit below the micrometre
        }
    }
    if (text == "." || text == "," || text.empty()) {
        return false;
    }
    for (; decimals < 3; ++decimals) {
        thousandths *= 10;
    }
    um = whole_digits > longest_whole_part ? too_long_um
                                           : whole * um_per_mm + thousandths + (round_up ? 1 : 0);
    return true;
}

}  // namespace

int& MeasuredCore::operator[](CoreDimension d) {
    return this->*dimension_members[static_cast<std::size_t>(d)];
}

int MeasuredCore::operator[](CoreDimension d) const {
    return this->*dimension_members[static_cast<std::size_t>(d)];
}

std::span<const DimensionRule> dimension_rules() {
    return rule_table;
}

TypedDimension typed_dimension(std::string_view typed, const DimensionRule& rule, int shown_um) {
    typed = trimmed(typed);
    if (typed.empty()) {
        return shown_um > 0 ? TypedDimension{TypedDimension::kept, shown_um}
                            : TypedDimension{TypedDimension::out_of_range, 0};
    }
    const bool negative = typed.front() == '-';
    long long um = 0;
    if (!read_micrometres(negative ? typed.substr(1) : typed, um)) {
        return {TypedDimension::not_a_number, 0};
    }
    if (negative || um < static_cast<long long>(rule.lowest_mm) * um_per_mm ||
        um > static_cast<long long>(rule.highest_mm) * um_per_mm) {
        return {TypedDimension::out_of_range, 0};
    }
    return {TypedDimension::taken, static_cast<int>(um)};
}

std::string millimetre_text(int um) {
    std::string text = std::to_string(um / um_per_mm);
    const int rest = um % um_per_mm;
    if (rest == 0) {
        return text;
    }
    std::string decimals = std::to_string(rest + um_per_mm).substr(1);  // the leading zeros kept
    while (decimals.back() == '0') {
        decimals.pop_back();
    }
    return text + "." + decimals;
}

std::string dimension_prompt(const DimensionRule& rule, int shown_um) {
    std::string prompt = std::string(rule.prompt) + " in mm";
    if (shown_um > 0) {
        prompt += " [" + millimetre_text(shown_um) + "]";
    }
    return prompt + ": ";
}

std::string range_refusal(const DimensionRule& rule) {
    return std::string(rule.prompt) + ": da " + std::to_string(rule.lowest_mm) + " a " +
           std::to_string(rule.highest_mm) + " mm";
}

long long ei_area_um2(int tongue_um, int window_width_um, int window_height_um) {
    const long long tongue = tongue_um, width = window_width_um, height = window_height_um;
    assert(tongue >= 0 && width >= 0 && height >= 0);
    return (2 * tongue + 2 * width) * (height + tongue) - 2 * width * height;
}

}  // namespace trasfo::workshop
