// Number text: the plain text of a single-precision number, numeric field formats, reading a
// number from text, and raising letters to capitals.
//
// Every rounding decision is taken on the exact decimal expansion of the float, with halves
// rounding away from zero; the C library's formatted output rounds halves to even and is not
// used.
#include <algorithm>
#include <array>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "console/console.h"

namespace trasfo::console {
namespace {

// A non-negative decimal number 0.d1d2d3... x 10^point. The digits have no leading and no
// trailing zeros; zero has no digits.
struct Decimal {
    std::string digits;
    int point = 0;

    bool is_zero() const { return digits.empty(); }
    int count() const { return static_cast<int>(digits.size()); }
    // The digits of the integer part (0 for a value below 1).
    int integer_digits() const { return is_zero() ? 0 : std::max(point, 0); }
};

void drop_trailing_zeros(Decimal& number) {
    const auto last = number.digits.find_last_not_of('0');
    number.digits.resize(last == std::string::npos ? 0 : last + 1);
}

// The exact value of a finite, non-negative float. A float has at most 112 significant decimal
// digits (the subnormals), so 120 places after the first digit never round.
Decimal exact_decimal(float magnitude) {
    if (magnitude == 0) {
        return {};
    }
    std::array<char, 160> text{};
    const auto end = std::to_chars(text.data(), text.data() + text.size(), magnitude,
                                   std::chars_format::scientific, 120)
                         .ptr;
    const std::string_view written(text.data(), static_cast<std::size_t>(end - text.data()));
    const auto exponent_mark = written.find('e');
    int exponent = 0;
    std::from_chars(written.data() + exponent_mark + 1 + (written[exponent_mark + 1] == '+'), end,
                    exponent);
    Decimal number{std::string(1, written[0]), exponent + 1};
    number.digits += written.substr(2, exponent_mark - 2);
    drop_trailing_zeros(number);
    return number;
}

// Keeps the first `kept` digits, rounding the rest away; a remainder of exactly one half (or
// more) rounds up, which for a magnitude is away from zero.
Decimal rounded(Decimal number, int kept) {
    if (kept >= number.count()) {
        return number;
    }
    if (kept < 0) {
        return {};
    }
    const bool round_up = number.digits[static_cast<std::size_t>(kept)] >= '5';
    number.digits.resize(static_cast<std::size_t>(kept));
    if (round_up) {
        auto position = number.digits.find_last_not_of('9');
        if (position == std::string::npos) {
            number.digits.assign(1, '1');
            ++number.point;
        } else {
            ++number.digits[position];
            number.digits.resize(position + 1);
        }
    }
    drop_trailing_zeros(number);
    return number;
}

Decimal rounded_to_places(const Decimal& number, int places) {
    return rounded(number, number.point + places);
}

// The digits from position `from` up to, not including, `to`, where position 0 is the first
// significant digit; positions before the first digit and after the last are zeros.
std::string digits_between(const Decimal& number, int from, int to) {
    std::string text;
    for (int position = from; position < to; ++position) {
        const bool inside = position >= 0 && position < number.count();
        text += inside ? number.digits[static_cast<std::size_t>(position)] : '0';
    }
    return text;
}

std::string exponent_text(int exponent) {
    std::string digits = std::to_string(std::abs(exponent));
    if (digits.size() < 2) {
        digits.insert(0, 1, '0');
    }
    return (exponent < 0 ? "E-" : "E+") + digits;
}

// ---------------------------------------------------------------------------------------------
// Plain number text

constexpr int plain_significant_digits = 7;
constexpr std::string_view not_a_number_text = " -------";

std::string plain_scientific(const Decimal& number) {
    std::string text(1, number.digits[0]);
    if (number.count() > 1) {
        text += '.' + number.digits.substr(1);
    }
    return text + exponent_text(number.point - 1);
}

std::string plain_fixed(const Decimal& number) {
    if (number.point <= 0) {
        return '.' + digits_between(number, number.point, number.count());
    }
    std::string text = digits_between(number, 0, number.point);
    if (number.count() > number.point) {
        text += '.' + digits_between(number, number.point, number.count());
    }
    return text;
}

std::string plain_digits(const Decimal& number) {
    const int last_digit_exponent = number.point - number.count();
    const bool scientific = last_digit_exponent > plain_significant_digits ||
                            last_digit_exponent < -plain_significant_digits ||
                            number.point > plain_significant_digits;
    return scientific ? plain_scientific(number) : plain_fixed(number);
}

// ---------------------------------------------------------------------------------------------
// Numeric field formats

struct NumericField {
    int integer_positions = 0;
    bool has_point = false;
    int decimals = 0;

    int width() const { return integer_positions + (has_point ? 1 + decimals : 0); }
};

// Where a field of a format stands, and what it is: numeric, or a string field of `width`.
struct FieldAt {
    std::size_t start = 0;
    std::size_t length = 0;
    std::optional<NumericField> numeric;

    int width() const { return numeric ? numeric->width() : static_cast<int>(length); }
};

std::size_t count_run(std::string_view format, std::size_t from, char character) {
    const auto end = format.find_first_not_of(character, from);
    return (end == std::string_view::npos ? format.size() : end) - from;
}

std::optional<FieldAt> numeric_field_at(std::string_view format, std::size_t start) {
    const bool starts_field =
        format[start] == '#' || (format[start] == '.' && format.substr(start + 1, 1) == "#");
    if (!starts_field) {
        return std::nullopt;
    }
    NumericField field;
    std::size_t end = start + count_run(format, start, '#');
    field.integer_positions = static_cast<int>(end - start);
    if (end < format.size() && format[end] == '.') {
        field.has_point = true;
        const std::size_t decimals = count_run(format, end + 1, '#');
        field.decimals = static_cast<int>(decimals);
        end += 1 + decimals;
    }
    return FieldAt{start, end - start, field};
}

std::optional<FieldAt> string_field_at(std::string_view format, std::size_t start) {
    if (format[start] != '\\') {
        return std::nullopt;
    }
    const std::size_t closing = start + 1 + count_run(format, start + 1, ' ');
    if (closing >= format.size() || format[closing] != '\\') {
        return std::nullopt;
    }
    return FieldAt{start, closing + 1 - start, std::nullopt};
}

std::optional<FieldAt> next_field(std::string_view format, std::size_t from) {
    for (std::size_t start = from; start < format.size(); ++start) {
        if (auto field = numeric_field_at(format, start)) {
            return field;
        }
        if (auto field = string_field_at(format, start)) {
            return field;
        }
    }
    return std::nullopt;
}

// The sign, the integer digits (a lone 0 where the field has room for it) and the decimals of
// a value already rounded to the field's places.
std::string unpadded_number(const Decimal& number, const NumericField& field, bool negative) {
    std::string text = negative ? "-" : "";
    if (number.integer_digits() > 0) {
        text += digits_between(number, 0, number.point);
    } else if (field.integer_positions > (negative ? 1 : 0)) {
        text += '0';
    }
    if (field.has_point) {
        text += '.' + digits_between(number, number.point, number.point + field.decimals);
    }
    return text;
}

// A number far too wide for its field: as many significant digits as the field shows, and a
// power of ten.
std::string overflow_scientific(const Decimal& exact, const NumericField& field, bool negative) {
    const int shown_integers = std::max(field.integer_positions - 1, 0);
    const int integers = shown_integers + field.decimals == 0 ? 1 : shown_integers;
    const Decimal number = rounded(exact, integers + field.decimals);
    std::string text(
        static_cast<std::size_t>(std::max(field.integer_positions - integers - negative, 0)), ' ');
    if (integers == 0 && field.integer_positions > (negative ? 1 : 0)) {
        text.back() = '0';
    }
    text += negative ? "-" : "";
    text += digits_between(number, 0, integers);
    if (field.has_point) {
        text += '.' + digits_between(number, integers, integers + field.decimals);
    }
    return '%' + text + exponent_text(number.integer_digits() - integers);
}

constexpr int percent_growth_limit = 4;

std::string formatted_number(float value, const NumericField& field) {
    if (!std::isfinite(value)) {
        return std::string(static_cast<std::size_t>(field.width()), '-');
    }
    const bool negative = value < 0;
    const Decimal exact = exact_decimal(std::fabs(value));
    const Decimal number = rounded_to_places(exact, field.decimals);
    const int excess = number.integer_digits() + negative - field.integer_positions;
    if (excess > percent_growth_limit) {
        return overflow_scientific(exact, field, negative);
    }
    std::string text = unpadded_number(number, field, negative);
    if (excess > 0) {
        return '%' + text;
    }
    text.insert(0, static_cast<std::size_t>(field.width()) - text.size(), ' ');
    return text;
}

std::string formatted_text(std::string_view text, int width) {
    std::string shown(text.substr(0, static_cast<std::size_t>(width)));
    shown.resize(static_cast<std::size_t>(width), ' ');
    return shown;
}

// An item in its field; a field that the item's kind does not fill is left blank, and the item
// waits for a field of its kind.
bool render_item(const FieldAt& field, const FormatItem& item, std::string& out) {
    if (field.numeric && std::holds_alternative<float>(item)) {
        out += formatted_number(std::get<float>(item), *field.numeric);
        return true;
    }
    if (!field.numeric && std::holds_alternative<std::string_view>(item)) {
        out += formatted_text(std::get<std::string_view>(item), field.width());
        return true;
    }
    out.append(static_cast<std::size_t>(field.width()), ' ');
    return false;
}

// ---------------------------------------------------------------------------------------------
// Reading a number

bool is_digit(char character) {
    return character >= '0' && character <= '9';
}

std::string_view digit_run(std::string_view text, std::size_t& position) {
    const std::size_t start = position;
    while (position < text.size() && is_digit(text[position])) {
        ++position;
    }
    return text.substr(start, position - start);
}

// The power of ten after an E or D, if one with digits stands at the position; very large
// exponents are held at a bound far beyond any float.
std::int64_t exponent_at(std::string_view text, std::size_t position) {
    constexpr std::int64_t bound = 1'000'000'000;
    if (position >= text.size() ||
        std::string_view("EeDd").find(text[position]) == std::string_view::npos) {
        return 0;
    }
    ++position;
    const bool negative = position < text.size() && text[position] == '-';
    position += position < text.size() && (text[position] == '-' || text[position] == '+');
    std::int64_t exponent = 0;
    for (const char digit : digit_run(text, position)) {
        exponent = std::min(exponent * 10 + (digit - '0'), bound);
    }
    return negative ? -exponent : exponent;
}

// Decimal magnitudes beyond these powers lie far outside the range of a float.
constexpr std::int64_t overflow_power = 40;
constexpr std::int64_t underflow_power = -50;

float nearest_float(bool negative, std::string_view significant, std::int64_t point) {
    const float sign = negative ? -1.0f : 1.0f;
    if (point > overflow_power) {
        return sign * FLT_MAX;
    }
    if (point < underflow_power) {
        return sign * 0.0f;
    }
    const std::string text =
        (negative ? "-0." : "0.") + std::string(significant) + 'e' + std::to_string(point);
    float value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec == std::errc::result_out_of_range) {
        return sign * (point > 0 ? FLT_MAX : 0.0f);
    }
    return value;
}

}  // namespace

std::string plain_number_text(float value) {
    if (!std::isfinite(value)) {
        return std::string(not_a_number_text);
    }
    if (value == 0) {
        return " 0";
    }
    const Decimal number = rounded(exact_decimal(std::fabs(value)), plain_significant_digits);
    std::string text(1, value < 0 ? '-' : ' ');
    text += plain_digits(number);
    return text;
}

std::string format_items(std::string_view format, std::span<const FormatItem> items) {
    std::string out;
    std::size_t position = 0;
    std::size_t item = 0;
    while (true) {
        const auto field = next_field(format, position);
        const std::size_t literal_end = field ? field->start : format.size();
        out += format.substr(position, literal_end - position);
        if (!field || item == items.size()) {
            return out;
        }
        item += render_item(*field, items[item], out);
        position = field->start + field->length;
    }
}

// Leading spaces are passed over, so that a plain number text reads back with its sign position.
float number_from_text(std::string_view text) {
    std::size_t position = std::min(text.find_first_not_of(' '), text.size());
    const bool negative = position < text.size() && text[position] == '-';
    position += position < text.size() && (text[position] == '-' || text[position] == '+');
    std::string mantissa(digit_run(text, position));
    const auto integer_digits = static_cast<std::int64_t>(mantissa.size());
    if (position < text.size() && text[position] == '.') {
        ++position;
        mantissa += digit_run(text, position);
    }
    const auto leading_zeros = mantissa.find_first_not_of('0');
    if (leading_zeros == std::string::npos) {
        return 0;
    }
    const std::int64_t point =
        integer_digits - static_cast<std::int64_t>(leading_zeros) + exponent_at(text, position);
    return nearest_float(negative, std::string_view(mantissa).substr(leading_zeros), point);
}

std::string upper_case(std::string_view text) {
    std::string raised(text);
    for (char& character : raised) {
        if (character >= 'a' && character <= 'z') {
            character = static_cast<char>(character - 'a' + 'A');
        }
    }
    return raised;
}

}  // namespace trasfo::console
