// Number text: the plain text of a single-precision number, numeric field formats, reading a
// number from text, and raising letters to capitals.
//
// Every rounding decision is that of the exact decimal value of the float, with halves rounding
// away from zero: by integer division where the numbers fit, by the exact decimal expansion
// otherwise. The C library's formatted output rounds halves to even and is not used.
#include "console/number_text.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "console/internal/number_rounding.h"
#include "console/quick_number_text.h"

namespace trasfo::console {
namespace {

using quick_route::double_scaled;
using quick_route::has_lone_zero_room;
using quick_route::percent_growth_limit;
using quick_route::sign_width;
using quick_route::write_quickly;

// Number text is written piece by piece into a sink, so that nothing here needs the heap.
void write_repeated(TextSink& out, char character, int count) {
    std::array<char, 32> run;
    run.fill(character);
    for (; count > 0; count -= static_cast<int>(run.size())) {
        out.write({run.data(), std::min(static_cast<std::size_t>(count), run.size())});
    }
}

void write_character(TextSink& out, char character) {
    out.write({&character, 1});
}

// The most places after its first digit that the exact value of a float can need: the
// subnormals have 112 significant decimal digits.
constexpr int exact_places = 120;

// Places after the first digit that hold the exact value of a finite, non-zero magnitude, with
// room to spare. A float is m x 2^k with m below 2^24 (8 digits); for k < 0 it is
// m x 5^-k / 10^-k, whose digits are those of m x 5^-k: at most 8 + 0.7 x (-k) + 1 of them.
int places_for_exact_value(float magnitude) {
    int exponent = 0;
    std::frexp(magnitude, &exponent);
    const int k = exponent - 24;
    if (k >= 0) {
        return 39;  // a whole number below 2^128 has at most 39 digits
    }
    return std::min(exact_places, 9 + (7 * -k + 9) / 10);
}

// A non-negative decimal number 0.d1d2d3... x 10^point. The digits have no leading and no
// trailing zeros; zero has no digits.
struct Decimal {
    std::array<char, 1 + exact_places> digit_store;  // only the first `length` are set
    int length = 0;
    int point = 0;

    std::string_view digits() const {
        return {digit_store.data(), static_cast<std::size_t>(length)};
    }
    char& digit(int position) { return digit_store[static_cast<std::size_t>(position)]; }
    bool is_zero() const { return length == 0; }
    int count() const { return length; }
    // The digits of the integer part (0 for a value below 1).
    int integer_digits() const { return is_zero() ? 0 : std::max(point, 0); }
};

void drop_trailing_zeros(Decimal& number) {
    while (number.length > 0 && number.digit(number.length - 1) == '0') {
        --number.length;
    }
}

// The exact value of a finite, non-negative float.
Decimal exact_decimal(float magnitude) {
    if (magnitude == 0) {
        return {};
    }
    std::array<char, 160> text;
    const auto end = std::to_chars(text.data(), text.data() + text.size(), magnitude,
                                   std::chars_format::scientific, places_for_exact_value(magnitude))
                         .ptr;
    const std::string_view written(text.data(), static_cast<std::size_t>(end - text.data()));
    const auto exponent_mark = written.find('e');
    int exponent = 0;
    std::from_chars(written.data() + exponent_mark + 1 + (written[exponent_mark + 1] == '+'), end,
                    exponent);
    // The first digit, then the places after the point without their trailing zeros.
    std::string_view places = written.substr(2, exponent_mark - 2);
    places = places.substr(0, places.find_last_not_of('0') + 1);
    Decimal number;
    number.point = exponent + 1;
    number.digit(0) = written[0];
    std::copy(places.begin(), places.end(), number.digit_store.begin() + 1);
    number.length = 1 + static_cast<int>(places.size());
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
    const bool round_up = number.digit(kept) >= '5';
    number.length = kept;
    if (round_up) {
        while (number.length > 0 && number.digit(number.length - 1) == '9') {
            --number.length;
        }
        if (number.length == 0) {
            number.digit(number.length++) = '1';
            ++number.point;
        } else {
            ++number.digit(number.length - 1);
        }
    }
    drop_trailing_zeros(number);
    return number;
}

// ---------------------------------------------------------------------------------------------
// Rounding with integers: a float is m x 2^k, so the magnitude times a power of ten is a
// fraction of whole numbers, and its rounding a division. Where the numbers fit, that gives the
// digits of the exact expansion's rounding without writing the expansion out.

__extension__ using Wide = unsigned __int128;

constexpr int widest_power_of_ten = 38;  // 10^38 < 2^128

constexpr std::array<Wide, widest_power_of_ten + 1> powers_of_ten = [] {
    std::array<Wide, widest_power_of_ten + 1> powers{};
    Wide power = 1;
    for (Wide& entry : powers) {
        entry = power;
        power *= 10;
    }
    return powers;
}();

int bit_width(Wide value) {
    const auto high = static_cast<std::uint64_t>(value >> 64);
    return high != 0 ? 64 + static_cast<int>(std::bit_width(high))
                     : static_cast<int>(std::bit_width(static_cast<std::uint64_t>(value)));
}

// magnitude = mantissa x 2^exponent, for a finite, non-negative float.
struct Binary {
    std::uint32_t mantissa;
    int exponent;
};

Binary binary_of(float magnitude) {
    const auto bits = std::bit_cast<std::uint32_t>(magnitude);
    const auto biased = static_cast<int>((bits >> 23) & 0xff);
    const std::uint32_t fraction = bits & 0x7fffff;
    return biased == 0 ? Binary{fraction, -149} : Binary{fraction | 0x800000, biased - 150};
}

// The magnitude times 10^places, rounded to a whole number with halves up, and whether it was
// rounded up; nothing where the work or the result does not fit.
struct Scaled {
    std::uint64_t value;
    bool rounded_up;
};

std::optional<Scaled> scaled(Binary number, int places) {
    if (places > widest_power_of_ten || -places > widest_power_of_ten) {
        return std::nullopt;
    }
    Wide numerator = number.mantissa;
    Wide divisor = 1;
    if (places >= 0) {
        if (bit_width(numerator) + bit_width(powers_of_ten[static_cast<std::size_t>(places)]) >
            127) {
            return std::nullopt;
        }
        numerator *= powers_of_ten[static_cast<std::size_t>(places)];
    } else {
        divisor = powers_of_ten[static_cast<std::size_t>(-places)];
    }
    if (number.exponent >= 0) {
        if (bit_width(numerator) + number.exponent > 127) {
            return std::nullopt;
        }
        numerator <<= number.exponent;
    } else if (bit_width(divisor) - number.exponent > 126) {
        return std::nullopt;
    } else {
        divisor <<= -number.exponent;
    }
    const Wide quotient = numerator / divisor;
    const Wide remainder = numerator % divisor;
    const bool up = 2 * remainder >= divisor;
    const Wide result = quotient + (up ? 1 : 0);
    if (result > std::numeric_limits<std::uint64_t>::max()) {
        return std::nullopt;
    }
    return Scaled{static_cast<std::uint64_t>(result), up};
}

// The digits of value x 10^-places.
Decimal decimal_of(std::uint64_t value, int places) {
    Decimal number;
    if (value == 0) {
        return number;
    }
    const char* const end =
        std::to_chars(number.digit_store.data(), number.digit_store.data() + 20, value).ptr;
    number.length = static_cast<int>(end - number.digit_store.data());
    number.point = number.length - places;
    drop_trailing_zeros(number);
    return number;
}

std::optional<Decimal> integer_rounded_to_places(float magnitude, int places) {
    const auto result = scaled(binary_of(magnitude), places);
    if (!result) {
        return std::nullopt;
    }
    return decimal_of(result->value, places);
}

// The decimal point's place is guessed from the binary exponent, and the guess put right by
// what the division gives.
std::optional<Decimal> integer_rounded_to_significant(float magnitude, int count) {
    if (magnitude == 0) {
        return Decimal{};
    }
    if (count < 1 || count > 19) {
        return std::nullopt;
    }
    const Binary number = binary_of(magnitude);
    const int top_bit = number.exponent + static_cast<int>(std::bit_width(number.mantissa)) - 1;
    int point = static_cast<int>(std::floor(top_bit * 0.30102999566398120)) + 1;
    const std::uint64_t lowest =
        static_cast<std::uint64_t>(powers_of_ten[static_cast<std::size_t>(count - 1)]);
    const std::uint64_t highest =
        static_cast<std::uint64_t>(powers_of_ten[static_cast<std::size_t>(count)]);
    for (int attempt = 0; attempt < 3; ++attempt) {
        const int places = count - point;
        const auto result = scaled(number, places);
        if (!result) {
            return std::nullopt;
        }
        const std::uint64_t truncated = result->value - (result->rounded_up ? 1 : 0);
        if (truncated >= highest) {
            ++point;
        } else if (truncated < lowest) {
            --point;
        } else {
            return decimal_of(result->value, places);
        }
    }
    return std::nullopt;
}

Decimal exact_rounded_to_places(float magnitude, int places) {
    const Decimal exact = exact_decimal(magnitude);
    return rounded(exact, exact.point + places);
}

Decimal exact_rounded_to_significant(float magnitude, int count) {
    return rounded(exact_decimal(magnitude), count);
}

Decimal rounded_to_places(float magnitude, int places) {
    if (const auto quick = integer_rounded_to_places(magnitude, places)) {
        return *quick;
    }
    return exact_rounded_to_places(magnitude, places);
}

Decimal rounded_to_significant(float magnitude, int count) {
    if (const auto quick = integer_rounded_to_significant(magnitude, count)) {
        return *quick;
    }
    return exact_rounded_to_significant(magnitude, count);
}

// The digits from position `from` up to, not including, `to`, where position 0 is the first
// significant digit; positions before the first digit and after the last are zeros.
void write_digits_between(const Decimal& number, int from, int to, TextSink& out) {
    const int first_inside = std::max(from, 0);
    const int end_inside = std::min(to, number.count());
    if (first_inside >= end_inside) {
        write_repeated(out, '0', to - from);
        return;
    }
    write_repeated(out, '0', first_inside - from);
    out.write(number.digits().substr(static_cast<std::size_t>(first_inside),
                                     static_cast<std::size_t>(end_inside - first_inside)));
    write_repeated(out, '0', to - end_inside);
}

void write_exponent(int exponent, TextSink& out) {
    std::array<char, 16> text{'E', exponent < 0 ? '-' : '+', '0'};
    const int magnitude = std::abs(exponent);
    char* const digits = text.data() + (magnitude < 10 ? 3 : 2);
    const char* const end = std::to_chars(digits, text.data() + text.size(), magnitude).ptr;
    out.write({text.data(), static_cast<std::size_t>(end - text.data())});
}

// ---------------------------------------------------------------------------------------------
// Plain number text

constexpr int plain_significant_digits = 7;
constexpr std::string_view not_a_number_text = " -------";
// A float's powers of ten lie between -45 and 38, so the scientific form is the longest.
static_assert(1 + plain_significant_digits + 1 + std::string_view("E-45").size() <=
              longest_plain_number_text);
static_assert(not_a_number_text.size() <= longest_plain_number_text);

void write_plain_scientific(const Decimal& number, TextSink& out) {
    out.write(number.digits().substr(0, 1));
    if (number.count() > 1) {
        write_character(out, '.');
        out.write(number.digits().substr(1));
    }
    write_exponent(number.point - 1, out);
}

void write_plain_fixed(const Decimal& number, TextSink& out) {
    if (number.point > 0) {
        write_digits_between(number, 0, number.point, out);
    }
    if (number.count() > number.point) {
        write_character(out, '.');
        write_digits_between(number, number.point, number.count(), out);
    }
}

void write_plain_digits(const Decimal& number, TextSink& out) {
    const int last_digit_exponent = number.point - number.count();
    const bool scientific = last_digit_exponent > plain_significant_digits ||
                            last_digit_exponent < -plain_significant_digits ||
                            number.point > plain_significant_digits;
    scientific ? write_plain_scientific(number, out) : write_plain_fixed(number, out);
}

// ---------------------------------------------------------------------------------------------
// Numeric field formats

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

// A lone 0 stands for an integer part below 1 where the field has room for it.
bool has_lone_zero(const Decimal& number, const NumericField& field, bool negative) {
    return number.integer_digits() == 0 && has_lone_zero_room(field, negative);
}

int unpadded_length(const Decimal& number, const NumericField& field, bool negative) {
    const int lone_zero_width = has_lone_zero(number, field, negative) ? 1 : 0;
    const int point_and_decimals = field.has_point ? 1 + field.decimals : 0;
    return sign_width(negative) + number.integer_digits() + lone_zero_width + point_and_decimals;
}

// The sign, the integer digits (or the lone 0) and the decimals of a value already rounded to
// the field's places.
void write_unpadded(const Decimal& number, const NumericField& field, bool negative,
                    TextSink& out) {
    out.write(negative ? "-" : "");
    write_digits_between(number, 0, number.integer_digits(), out);
    out.write(has_lone_zero(number, field, negative) ? "0" : "");
    if (field.has_point) {
        write_character(out, '.');
        write_digits_between(number, number.point, number.point + field.decimals, out);
    }
}

// A number far too wide for its field: as many significant digits as the field shows, and a
// power of ten.
void write_overflow_scientific(float magnitude, const NumericField& field, bool negative,
                               TextSink& out) {
    const int shown_integers = std::max(field.integer_positions - 1, 0);
    const int integers = shown_integers + field.decimals == 0 ? 1 : shown_integers;
    const Decimal number = rounded_to_significant(magnitude, integers + field.decimals);
    const int blanks = std::max(field.integer_positions - integers - sign_width(negative), 0);
    const bool lone_zero = integers == 0 && has_lone_zero_room(field, negative);
    const int lone_zero_width = lone_zero ? 1 : 0;
    write_character(out, '%');
    write_repeated(out, ' ', blanks - lone_zero_width);
    out.write(lone_zero ? "0" : "");
    out.write(negative ? "-" : "");
    write_digits_between(number, 0, integers, out);
    if (field.has_point) {
        write_character(out, '.');
        write_digits_between(number, integers, integers + field.decimals, out);
    }
    write_exponent(number.integer_digits() - integers, out);
}

// The quick route where it decides, unless told otherwise; then the digits of the rounding.
enum class Route : bool { quick_first, by_digits };

void write_formatted_number(float value, const NumericField& field, TextSink& out,
                            Route route = Route::quick_first) {
    if (!std::isfinite(value)) {
        write_repeated(out, '-', field.width());
        return;
    }
    const bool negative = value < 0;
    const float magnitude = std::fabs(value);
    QuickNumberText text;
    if (route == Route::quick_first) {
        if (const std::string_view quick = write_quickly(magnitude, field, negative, text);
            !quick.empty()) {
            out.write(quick);
            return;
        }
    }
    const Decimal number = rounded_to_places(magnitude, field.decimals);
    const int excess = number.integer_digits() + sign_width(negative) - field.integer_positions;
    if (excess > percent_growth_limit) {
        write_overflow_scientific(magnitude, field, negative, out);
        return;
    }
    if (excess > 0) {
        write_character(out, '%');
    } else {
        write_repeated(out, ' ', field.width() - unpadded_length(number, field, negative));
    }
    write_unpadded(number, field, negative, out);
}

void write_formatted_text(std::string_view text, int width, TextSink& out) {
    const std::string_view shown = text.substr(0, static_cast<std::size_t>(width));
    out.write(shown);
    write_repeated(out, ' ', width - static_cast<int>(shown.size()));
}

// An item in its field; a field that the item's kind does not fill is left blank, and the item
// waits for a field of its kind.
bool render_item(const FieldAt& field, const FormatItem& item, TextSink& out) {
    if (field.numeric && std::holds_alternative<float>(item)) {
        write_formatted_number(std::get<float>(item), *field.numeric, out);
        return true;
    }
    if (!field.numeric && std::holds_alternative<std::string_view>(item)) {
        write_formatted_text(std::get<std::string_view>(item), field.width(), out);
        return true;
    }
    write_repeated(out, ' ', field.width());
    return false;
}

// Collects the pieces in a std::string, for the callers that keep the text.
class StringSink final : public TextSink {
  public:
    void write(std::string_view piece) override { text += piece; }
    std::string text;
};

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
    if (position < text.size() && (text[position] == '-' || text[position] == '+')) {
        ++position;
    }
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

void plain_number_text(float value, TextSink& out) {
    if (!std::isfinite(value)) {
        out.write(not_a_number_text);
        return;
    }
    if (value == 0) {
        out.write(" 0");
        return;
    }
    write_character(out, value < 0 ? '-' : ' ');
    write_plain_digits(rounded_to_significant(std::fabs(value), plain_significant_digits), out);
}

std::string plain_number_text(float value) {
    StringSink out;
    plain_number_text(value, out);
    return std::move(out.text);
}

void format_items(std::string_view format, std::span<const FormatItem> items, TextSink& out) {
    std::size_t position = 0;
    std::size_t item = 0;
    while (true) {
        const auto field = next_field(format, position);
        const std::size_t literal_end = field ? field->start : format.size();
        out.write(format.substr(position, literal_end - position));
        if (!field || item == items.size()) {
            return;
        }
        if (render_item(*field, items[item], out)) {
            ++item;
        }
        position = field->start + field->length;
    }
}

std::string format_items(std::string_view format, std::span<const FormatItem> items) {
    StringSink out;
    format_items(format, items, out);
    return std::move(out.text);
}

// Leading spaces are passed over, so that a plain number text reads back with its sign position.
float number_from_text(std::string_view text) {
    std::size_t position = std::min(text.find_first_not_of(' '), text.size());
    const bool negative = position < text.size() && text[position] == '-';
    if (position < text.size() && (text[position] == '-' || text[position] == '+')) {
        ++position;
    }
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

void format_number(float value, const NumericField& field, TextSink& out) {
    write_formatted_number(value, field, out);
}

std::string_view format_number_quickly(float value, const NumericField& field,
                                       QuickNumberText& text) {
    return write_quickly(std::fabs(value), field, value < 0, text);
}

namespace rounding {
namespace {

Digits digits_of(const Decimal& number) {
    return {std::string(number.digits()), number.is_zero() ? 0 : number.point};
}

std::optional<Digits> digits_of(const std::optional<Decimal>& number) {
    if (!number) {
        return std::nullopt;
    }
    return digits_of(*number);
}

}  // namespace

std::optional<Digits> integer_significant(float magnitude, int count) {
    return digits_of(integer_rounded_to_significant(magnitude, count));
}

Digits exact_significant(float magnitude, int count) {
    return digits_of(exact_rounded_to_significant(magnitude, count));
}

std::optional<Digits> integer_places(float magnitude, int places) {
    return digits_of(integer_rounded_to_places(magnitude, places));
}

std::optional<Digits> double_places(float magnitude, int places) {
    const auto scaled = double_scaled(magnitude, places);
    if (!scaled) {
        return std::nullopt;
    }
    return digits_of(decimal_of(*scaled, places));
}

Digits exact_places(float magnitude, int places) {
    return digits_of(exact_rounded_to_places(magnitude, places));
}

std::optional<std::string> quick_field_text(float value, const NumericField& field) {
    QuickNumberText text;
    const std::string_view written = format_number_quickly(value, field, text);
    return written.empty() ? std::nullopt : std::optional<std::string>(written);
}

std::string field_text_by_digits(float value, const NumericField& field) {
    StringSink out;
    write_formatted_number(value, field, out, Route::by_digits);
    return out.text;
}

}  // namespace rounding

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
