// The plain number text and the numeric field formats of the program over arbitrary 32-bit
// patterns, NaNs, infinities and subnormals among them. The input is read as floats, four bytes
// each, and what is left over as the text of the string fields.
//
// Plain number text: a sign position and at most seven significant digits, in fixed or
// scientific form, reading back as the value to seven digits; dashes for what is no number.
// A numeric field: exactly its width when the number fits, a percent sign and one to four more
// positions when it does not, a percent sign and a power of ten beyond that, dashes for what
// is no number; only the characters of numbers; the value shown to within half its last
// digit. A whole format: its literal text unchanged around each field as the field alone shows
// it.
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/internal/number_rounding.h"
#include "form/form.h"
#include "fuzz_support.h"

namespace {

using trasfo::console::FormatItem;
using trasfo::fuzz::check;

// The formats the rooms print with, besides the main form's field table: the results on the
// main form, the setup screen and the report.
constexpr std::string_view other_formats[] = {
    "###.#",
    "##",
    "#####",
    "##.###",
    "#.###",
    " ##",
    "#.##",
    "#.#",
    "Prim.  Volt #### / Amp ##.##\tSpire ####\t Diam.filo \\     \\ nudo #.### /smaltato #.### ",
    "Volt Sec#  ###.# / Amp #.###\tSpire ####\t Diam.filo \\     \\ nudo #.### /smaltato #.### ",
    "Volt Sec# ####   / Amp #.###\tSpire ####\t Diam.filo \\     \\ nudo #.### /smaltato #.### ",
    "Watt consumati ###.#  ",
    "Watt erogati ###.#  ",
    "Weber lamierini ##### per mq ",
    "Sezione netta nucleo ##.# cmq ",
    "Spire / Volt  ###.###",
};

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

int count_digits(std::string_view text) {
    int count = 0;
    for (char c : text) {
        count += is_digit(c) ? 1 : 0;
    }
    return count;
}

// ---------------------------------------------------------------------------------------------
// Plain number text

// Whether the exact decimal value of a non-zero float has a 5 as its eighth significant digit
// and nothing after it. A float has at most 112 significant digits, which printf writes exactly.
bool seventh_digit_half_way(float value) {
    char text[160];
    std::snprintf(text, sizeof text, "%.118e", std::fabs(static_cast<double>(value)));
    std::string digits(1, text[0]);
    for (const char* c = text + 2; is_digit(*c); ++c) {
        digits += *c;
    }
    return digits[7] == '5' && digits.find_first_not_of('0', 8) == std::string::npos;
}

void check_plain_number_text(float value) {
    const std::string text = trasfo::console::plain_number_text(value);
    if (!std::isfinite(value)) {
        check(text == " -------", "plain text of what is no number", text);
        return;
    }
    check(!text.empty() && text[0] == (value < 0 ? '-' : ' '), "plain text sign position", text);
    check(text.size() <= 13, "plain text length", text);
    const std::string_view body = std::string_view(text).substr(1);
    const auto exponent_mark = body.find('E');
    const std::string_view mantissa = body.substr(0, exponent_mark);
    check(mantissa.find_first_not_of("0123456789.") == std::string_view::npos,
          "plain text mantissa characters", text);
    check(mantissa.find('.') == mantissa.rfind('.'), "plain text has one point at most", text);
    if (exponent_mark != std::string_view::npos) {
        const std::string_view exponent = body.substr(exponent_mark + 1);
        check(exponent.size() == 3 && (exponent[0] == '+' || exponent[0] == '-') &&
                  is_digit(exponent[1]) && is_digit(exponent[2]),
              "plain text exponent", text);
        check(is_digit(mantissa[0]) && mantissa[0] != '0', "plain text scientific lead", text);
    }
    // Zeros before the first digit and after the last are no significant digits.
    std::string digits;
    for (char c : mantissa) {
        if (is_digit(c)) {
            digits += c;
        }
    }
    const auto first = digits.find_first_not_of('0');
    const auto last = digits.find_last_not_of('0');
    const std::size_t significant = first == std::string::npos ? 0 : last - first + 1;
    check(significant <= 7, "plain text has at most seven significant digits", text);

    if (value != 0 && seventh_digit_half_way(value)) {
        const double shown = std::strtod(text.c_str() + 1, nullptr);
        check(shown > std::fabs(static_cast<double>(value)),
              "a half at the eighth digit rounds away from zero", text);
    }

    const float back = trasfo::console::number_from_text(text);
    const double error = std::fabs(static_cast<double>(back) - value);
    // Seven digits hold the value to 5e-7 of itself, the float nearest to them adds half a unit
    // in the last place (6e-8 of itself, or half the smallest subnormal).
    check(error <= 5.6e-7 * std::fabs(value) + 1e-45, "plain text reads back to seven digits",
          text);
}

// ---------------------------------------------------------------------------------------------
// Numeric field formats, read here on their own terms

struct Field {
    std::size_t start = 0;
    std::size_t length = 0;
    bool numeric = true;
    int integers = 0;  // positions before the point
    bool point = false;
    int decimals = 0;
    int width() const {
        return numeric ? integers + (point ? 1 + decimals : 0) : static_cast<int>(length);
    }
};

std::size_t run_of(std::string_view text, std::size_t from, char c) {
    std::size_t end = from;
    while (end < text.size() && text[end] == c) {
        ++end;
    }
    return end - from;
}

std::optional<Field> field_at(std::string_view format, std::size_t at) {
    if (format[at] == '#' ||
        (format[at] == '.' && at + 1 < format.size() && format[at + 1] == '#')) {
        Field field{at};
        std::size_t end = at + run_of(format, at, '#');
        field.integers = static_cast<int>(end - at);
        if (end < format.size() && format[end] == '.') {
            field.point = true;
            field.decimals = static_cast<int>(run_of(format, end + 1, '#'));
            end += 1 + static_cast<std::size_t>(field.decimals);
        }
        field.length = end - at;
        return field;
    }
    if (format[at] == '\\') {
        const std::size_t closing = at + 1 + run_of(format, at + 1, ' ');
        if (closing < format.size() && format[closing] == '\\') {
            return Field{at, closing + 1 - at, false};
        }
    }
    return std::nullopt;
}

std::vector<Field> fields_of(std::string_view format) {
    std::vector<Field> fields;
    for (std::size_t at = 0; at < format.size();) {
        if (auto field = field_at(format, at)) {
            fields.push_back(*field);
            at += field->length;
        } else {
            ++at;
        }
    }
    return fields;
}

// The value a fixed text shows ("  -12.50", "-.5", "-"); a text without digits shows 0.
double shown_value(std::string_view text) {
    const std::string digits(text);
    return count_digits(digits) == 0 ? 0.0 : std::strtod(digits.c_str(), nullptr);
}

// Whether the value lies exactly half way between two numbers of that many decimal places (the
// product is exact in a double for the few places the formats have).
bool exactly_half_way(float value, int decimals) {
    const double scaled = std::fabs(static_cast<double>(value)) * std::pow(10.0, decimals);
    return scaled - std::floor(scaled) == 0.5;
}

void check_fixed_value(double shown, float value, int decimals, const std::string& text) {
    const double magnitude = std::fabs(static_cast<double>(value));
    const double tolerance = 0.5 * std::pow(10.0, -decimals) * (1 + 1e-9) + magnitude * 1e-15;
    check(std::fabs(shown - magnitude) <= tolerance,
          "a field shows the value to half its last digit", text);
    if (exactly_half_way(value, decimals)) {
        check(shown > magnitude, "a half in a field rounds away from zero", text);
    }
}

void check_field_text(const Field& field, float value, const std::string& text) {
    const auto width = static_cast<std::size_t>(field.width());
    if (!std::isfinite(value)) {
        check(text == std::string(width, '-'), "dashes fill the field of what is no number", text);
        return;
    }
    check(text.find_first_not_of(" -.0123456789%E+") == std::string::npos,
          "a field holds only the characters of numbers", text);
    const bool negative = value < 0;
    const std::string digits_part = text.substr(0, text.find('E'));
    check((digits_part.find('-') != std::string::npos) == negative,
          "a minus for negative values only", text);
    if (text.empty() || text[0] != '%') {
        check(text.size() == width, "a number that fits fills its field exactly", text);
        check(text.find('E') == std::string::npos, "no power of ten in a field that fits", text);
        const auto first_shown = text.find_first_not_of(' ');
        check(first_shown == std::string::npos || text.find(' ', first_shown) == std::string::npos,
              "spaces only before the number", text);
        const std::string unsigned_text = negative ? text.substr(text.find('-') + 1) : text;
        check_fixed_value(shown_value(unsigned_text), value, field.decimals, text);
        return;
    }
    const std::string rest = text.substr(1);
    const auto exponent_mark = rest.find('E');
    if (exponent_mark == std::string::npos) {
        const std::size_t growth = text.size() - width;
        check(growth >= 2 && growth <= 5, "a percent sign and one to four positions more", text);
        check(rest.find(' ') == std::string::npos, "a grown field has no spaces", text);
        check_fixed_value(shown_value(negative ? rest.substr(1) : rest), value, field.decimals,
                          text);
        return;
    }
    check(text.size() == width + 5 || text.size() == width + 6,
          "a percent sign, the digits and a power of ten", text);
    const std::string exponent = rest.substr(exponent_mark + 1);
    check(exponent.size() == 3 && (exponent[0] == '+' || exponent[0] == '-') &&
              is_digit(exponent[1]) && is_digit(exponent[2]),
          "a field's power of ten has a sign and two digits", text);
    std::string mantissa = rest.substr(0, exponent_mark);
    const auto minus = mantissa.find('-');
    if (minus != std::string::npos) {
        mantissa = mantissa.substr(minus + 1);
    }
    // The fixed form would have grown by more than four positions.
    const double smallest = std::pow(10.0, field.integers + 4 - (negative ? 1 : 0)) -
                            0.5 * std::pow(10.0, -field.decimals);
    check(std::fabs(static_cast<double>(value)) >= smallest * (1 - 1e-12),
          "a power of ten only for a number more than four positions too wide", text);
    const int power = std::atoi(exponent.c_str());
    const double shown = shown_value(mantissa) * std::pow(10.0, power);
    const double tolerance = 0.5 * std::pow(10.0, power - field.decimals) * (1 + 1e-9) +
                             std::fabs(static_cast<double>(value)) * 1e-12;
    check(std::fabs(shown - std::fabs(static_cast<double>(value))) <= tolerance,
          "a power of ten shows the value to half its last digit", text);
}

// Renders the format with the values, field by field on its own and as a whole: the whole is
// the literal text with each field as it shows alone.
void check_format(std::string_view format, const std::vector<float>& values,
                  std::string_view string_text, std::size_t& next_value) {
    const std::vector<Field> fields = fields_of(format);
    std::vector<FormatItem> items;
    std::string expected;
    std::size_t literal_from = 0;
    for (const Field& field : fields) {
        expected += format.substr(literal_from, field.start - literal_from);
        const std::string_view shape = format.substr(field.start, field.length);
        if (field.numeric) {
            const float value = values.empty() ? 0.0f : values[next_value++ % values.size()];
            const FormatItem item = value;
            const std::string text = trasfo::console::format_items(shape, {&item, 1});
            check_field_text(field, value, text);
            expected += text;
            items.push_back(value);
        } else {
            std::string text(string_text.substr(0, static_cast<std::size_t>(field.width())));
            text.resize(static_cast<std::size_t>(field.width()), ' ');
            expected += text;
            items.push_back(string_text);
        }
        literal_from = field.start + field.length;
    }
    expected += format.substr(literal_from);
    const std::string whole = trasfo::console::format_items(format, items);
    check(whole == expected, "a whole format is its literal text around its fields", whole);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The two routes of rounding

std::string described(float value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
    return text;
}

// Wherever the integer route decides, it decides as the exact decimal expansion does: for the
// seven significant digits of number text and the places of the program's fields, and for one
// more count of digits and one more number of places that the value's own bits choose.
void check_rounding_routes(float value) {
    namespace rounding = trasfo::console::rounding;
    if (!std::isfinite(value)) {
        return;
    }
    const float magnitude = std::fabs(value);
    const auto bits = std::bit_cast<std::uint32_t>(value);
    for (const int count : {7, 1 + static_cast<int>(bits % 23)}) {
        if (const auto quick = rounding::integer_significant(magnitude, count)) {
            check(*quick == rounding::exact_significant(magnitude, count),
                  "integer rounding to significant digits differs from the exact",
                  std::to_string(count) + " digits of " + described(value));
        }
    }
    for (const int places : {0, 1, 2, 3, static_cast<int>((bits >> 8) % 25)}) {
        if (const auto quick = rounding::integer_places(magnitude, places)) {
            check(*quick == rounding::exact_places(magnitude, places),
                  "integer rounding to decimal places differs from the exact",
                  std::to_string(places) + " places of " + described(value));
        }
        const bool has_point = (bits & 1) != 0;
        const trasfo::console::NumericField field{static_cast<int>((bits >> 4) % 8), has_point,
                                                  has_point ? places % 10 : 0};
        if (const auto quick = rounding::quick_field_text(value, field)) {
            check(*quick == rounding::field_text_by_digits(value, field),
                  "a field's quick text differs from its text by digits", described(value));
        }
        if (const auto doubled = rounding::double_places(magnitude, places)) {
            check(*doubled == rounding::exact_places(magnitude, places),
                  "rounding to decimal places in double precision differs from the exact",
                  std::to_string(places) + " places of " + described(value));
        }
    }
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<float> values = trasfo::fuzz::floats_of(data, size);
    const std::string_view string_text(reinterpret_cast<const char*>(data) + values.size() * 4,
                                       size % 4);
    for (float value : values) {
        check_plain_number_text(value);
        check_rounding_routes(value);
    }
    std::size_t next_value = 0;
    for (const trasfo::form::FieldPlace& place : trasfo::form::field_table()) {
        check_format(place.format, values, string_text, next_value);
    }
    for (std::string_view format : other_formats) {
        check_format(format, values, string_text, next_value);
    }
    return 0;
}
