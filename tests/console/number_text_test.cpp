// Number text: plain number text, numeric field formats, reading numbers, capitals.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "console/console.h"
#include "console/internal/number_rounding.h"

namespace trasfo::console {
namespace {

constexpr float infinity = std::numeric_limits<float>::infinity();
constexpr float quiet_nan = std::numeric_limits<float>::quiet_NaN();
constexpr float smallest_subnormal = std::numeric_limits<float>::denorm_min();

struct PlainCase {
    float value;
    std::string_view expected;
};

TEST(PlainNumberText, WritesSignPositionAndSevenSignificantDigits) {
    const PlainCase cases[] = {
        {220.0f, " 220"},
        {10000.0f, " 10000"},
        {0.7f, " .7"},
        {0.035f, " .035"},
        {6.3f, " 6.3"},
        {0.0f, " 0"},
        {-1.5f, "-1.5"},
        {1.0f / 3.0f, " .3333333"},
        {2.0f / 3.0f, " .6666667"},
        {9999999.0f, " 9999999"},
        {10000000.0f, " 1E+07"},
        {12345678.0f, " 1.234568E+07"},
        {0.0000001f, " .0000001"},
        {0.00000015f, " 1.5E-07"},
        {0.04000001f, " 4.000001E-02"},
        {0.04f, " .04"},
        {78.73107f, " 78.73107"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(plain_number_text(c.value), c.expected) << "value " << c.value;
    }
}

TEST(PlainNumberText, RoundsExactHalvesAwayFromZeroAndCarries) {
    const PlainCase cases[] = {
        // An exact half; rounding halves to even would give 1234568.
        {1234568.5f, " 1234569"},
        {-1234568.5f, "-1234569"},
        // The carry runs through every digit, and moves the point.
        {9.9999997e-23f, " 1E-22"},
        {999999.96875f, " 1000000"},
        {999999.9375f, " 999999.9"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(plain_number_text(c.value), c.expected) << "value " << c.value;
    }
}

TEST(PlainNumberText, ExtremesAndFiguresThatCannotBeComputed) {
    const PlainCase cases[] = {
        {-0.0f, " 0"},
        {FLT_MAX, " 3.402823E+38"},
        {-FLT_MAX, "-3.402823E+38"},
        {FLT_MIN, " 1.175494E-38"},
        {smallest_subnormal, " 1.401298E-45"},
        {-smallest_subnormal, "-1.401298E-45"},
        {quiet_nan, " -------"},
        {infinity, " -------"},
        {-infinity, " -------"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(plain_number_text(c.value), c.expected) << "value " << c.value;
    }
}

struct FieldCase {
    std::string_view format;
    float value;
    std::string_view expected;
};

std::string format_one(std::string_view format, float value) {
    const FormatItem items[] = {value};
    return format_items(format, items);
}

void expect_fields(std::span<const FieldCase> cases) {
    for (const auto& c : cases) {
        EXPECT_EQ(format_one(c.format, c.value), c.expected)
            << "format \"" << c.format << "\" value " << c.value;
    }
}

TEST(NumericField, RendersEveryCaseOfTheFormatTable) {
    const FieldCase cases[] = {
        {"#####", 220.0f, "  220"},
        {"#####", 0.0f, "    0"},
        {"#####", 0.4f, "    0"},
        {"#####", 0.5f, "    1"},
        {"#####", -12.0f, "  -12"},
        {"#####", 99999.5f, "%100000"},
        {"###.#", 6.3f, "  6.3"},
        {"###.#", 12.34f, " 12.3"},
        {"###.#", 0.04f, "  0.0"},
        {"###.#", -99.96f, "%-100.0"},
        {"###.#", 123456.7f, "%123456.7"},
        {"##.###", 0.7f, " 0.700"},
        {"##.###", 0.035f, " 0.035"},
        {"##.###", 99.9996f, "%100.000"},
        {"#.###", 0.045f, "0.045"},
        {"#.###", 0.5f, "0.500"},
        {"#.###", -0.5f, "-.500"},
        {"#.###", 0.0004f, "0.000"},
        {"#.###", 0.0005f, "0.001"},
        {"#.#", 2.0f, "2.0"},
        {"#.#", 2.25f, "2.3"},
        {"#.#", 2.35f, "2.3"},
        {"#.#", -5.0f, "%-5.0"},
        {"#.#", -0.04f, "-.0"},
        {"#.#", 123456.7f, "%0.1E+06"},
        {"#.##", 1.35f, "1.35"},
        {"#.##", -0.5f, "-.50"},
        {"##", 25.0f, "25"},
        {"##", -9.0f, "-9"},
        {"##", -10.0f, "%-10"},
        {"##", 123.0f, "%123"},
        {"##", 1250000.0f, "% 1E+06"},
        {"#####", 15000000000.0f, "% 1500E+07"},
        {" ##", 80.0f, " 80"},
    };
    expect_fields(cases);
}

TEST(NumericField, DecidesOnTheExactValueAndGrowsByUpToFourPositions) {
    const FieldCase cases[] = {
        {"#.##", 1.005f, "1.00"},  // the single lies just below 1.005
        {"#.##", 0.125f, "0.13"},  // exact half
        {"#####", 10000.0f, "10000"},
        {"#####", 100000.0f, "%100000"},
        {"#####", 123456789.0f, "%123456792"},
        {"#####", 999999999.0f, "% 1000E+06"},
        {"#####", -0.0f, "    0"},
        {"#.###", -0.0f, "0.000"},
    };
    expect_fields(cases);
}

TEST(NumericField, HandlesEveryMagnitudeInEveryShape) {
    const FieldCase cases[] = {
        {"#####", FLT_MAX, "% 3403E+35"},
        {"##", -FLT_MAX, "%-3E+38"},
        {"#.#", FLT_MAX, "%0.3E+39"},
        {"#.#", -FLT_MAX, "%-.3E+39"},
        {"#", 123456.0f, "%1E+05"},
        {".##", 0.5f, ".50"},
        {".##", 123456.0f, "%.12E+06"},
        {"##.", 12.0f, "12."},
        {"#.###", smallest_subnormal, "0.000"},
        {"#.###", -smallest_subnormal, "-.000"},
        {"########################", FLT_MAX, "% 34028234663852885981170E+16"},
        {"########################", 1e20f, "   100000002004087734272"},
        {"#.######################", smallest_subnormal, "0.0000000000000000000000"},
        {"#.######################", 1.0f / 3.0f, "0.3333333432674407958984"},
    };
    expect_fields(cases);
}

TEST(NumericField, FillsTheFieldWithHyphensForFiguresThatCannotBeComputed) {
    const FieldCase cases[] = {
        {"###.#", quiet_nan, "-----"},  {"##.###", infinity, "------"},
        {"#.###", -infinity, "-----"},  {"##", quiet_nan, "--"},
        {"#####", -quiet_nan, "-----"}, {"Amp #.## A", infinity, "Amp ---- A"},
    };
    expect_fields(cases);
}

struct FormatCase {
    std::string_view format;
    std::vector<FormatItem> items;
    std::string_view expected;
};

TEST(FormatItems, PrintsLiteralTextAroundTheFieldsInOrder) {
    const FormatCase cases[] = {
        {"Watt consumati ###.#  ", {45.5f}, "Watt consumati  45.5  "},
        {"Prim.  Volt ####", {220.0f}, "Prim.  Volt  220"},
        {" Diam.filo", {}, " Diam.filo"},
        {"\t##\t#.##", {5.0f, 0.25f}, "\t 5\t0.25"},
        {"Volt Sec#  ###.# / Amp #.###", {1.0f, 6.3f, 1.5f}, "Volt Sec1    6.3 / Amp 1.500"},
        {"Volt Sec#  ###.# / Amp #.###",
         {2.0f, quiet_nan, -infinity},
         "Volt Sec2  ----- / Amp -----"},
        {"Nome \\     \\ fine", {std::string_view("ULTIMO")}, "Nome ULTIMO  fine"},
        {"[\\  \\]", {std::string_view("TRASFORMATORE")}, "[TRAS]"},
        {"[\\\\]", {std::string_view("X")}, "[X ]"},
        {"\\   \\ ##.#", {std::string_view("ab"), 3.25f}, "ab     3.3"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(format_items(c.format, c.items), c.expected) << "format \"" << c.format << '"';
    }
}

TEST(FormatItems, StopsAtTheNextFieldWhenItemsRunOut) {
    const FormatCase cases[] = {
        {"A ## B ## C", {5.0f}, "A  5 B "},
        {"A ## B ## C", {}, "A "},
        {"## C", {}, ""},
        {"A ## B", {5.0f, 6.0f}, "A  5 B"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(format_items(c.format, c.items), c.expected) << "format \"" << c.format << '"';
    }
}

TEST(FormatItems, LeavesAFieldOfTheOtherKindBlank) {
    const FormatCase cases[] = {
        {"\\  \\|##", {7.0f}, "    | 7"},
        {"##|\\  \\", {std::string_view("ab")}, "  |ab  "},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(format_items(c.format, c.items), c.expected) << "format \"" << c.format << '"';
    }
}

struct ReadCase {
    std::string_view text;
    float expected;
};

// The integer route of rounding decides the program's everyday figures, as the exact decimal
// expansion does, halves and carries included; it leaves the far magnitudes to the expansion.
TEST(Rounding, TheIntegerRouteDecidesAsTheExactExpansion) {
    namespace rounding = console::rounding;
    constexpr bool decided = true, left = false;
    const struct {
        float magnitude;
        int count;   // significant digits, or 0
        int places;  // decimal places when count is 0
        bool by_integers;
        std::string digits;
        int point;
    } cases[] = {
        {78.73107f, 7, 0, decided, "7873107", 2},
        {0.125f, 0, 2, decided, "13", 0},     // an exact half rounds up
        {1.005f, 0, 2, decided, "1", 1},      // the single lies below 1.005
        {9999999.5f, 7, 0, decided, "1", 8},  // the carry adds a digit
        {0.0004f, 0, 3, decided, "", 0},      // rounds to zero
        {0.0005f, 0, 3, decided, "1", -2},
        {123456792.0f, 4, 0, decided, "1235", 9},  // fewer digits than the integer part
        {1e-30f, 0, 3, decided, "", 0},
        {3e38f, 7, 0, left, "3", 39},          // beyond 64 bits
        {1e-40f, 7, 0, left, "9999946", -40},  // a subnormal, beyond the wide arithmetic
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.magnitude);
        const auto quick = c.count > 0 ? rounding::integer_significant(c.magnitude, c.count)
                                       : rounding::integer_places(c.magnitude, c.places);
        const auto exact = c.count > 0 ? rounding::exact_significant(c.magnitude, c.count)
                                       : rounding::exact_places(c.magnitude, c.places);
        EXPECT_EQ(exact.digits, c.digits);
        EXPECT_EQ(exact.point, c.point);
        ASSERT_EQ(quick.has_value(), c.by_integers);
        if (quick) {
            EXPECT_EQ(*quick, exact);
        }
    }
}

// The quick route's rounding in double precision decides the common figures, up to 9 places and
// below 2^53 once scaled, as the exact expansion does: a sweep of floats from the subnormals to
// 2^34 and the halves that round up.
TEST(NumberRounding, TheDoubleRoundingAgreesWithTheExactExpansionWhereItDecides) {
    int decided = 0;
    for (std::uint32_t bits = 1; bits < 0x50800000u; bits += 40'009) {
        const float magnitude = std::bit_cast<float>(bits);
        for (const int places : {0, 1, 2, 3, 5, 9}) {
            if (const auto doubled = rounding::double_places(magnitude, places)) {
                ++decided;
                ASSERT_EQ(*doubled, rounding::exact_places(magnitude, places))
                    << magnitude << " to " << places << " places";
            }
        }
    }
    EXPECT_GT(decided, 100'000);
    EXPECT_FALSE(rounding::double_places(9007199254740992.0f, 0));  // 2^53
    EXPECT_FALSE(rounding::double_places(1.0f, 10));
    for (const auto& [magnitude, places, digits] :
         {std::tuple{0.125f, 2, "13"}, {2.5f, 0, "3"}, {0.5f, 0, "1"}, {1.005f, 2, "1"}}) {
        EXPECT_EQ(rounding::double_places(magnitude, places)->digits, digits) << magnitude;
    }
}

// The quick route writes a field as the digits of the rounding do, wherever it decides: a sweep
// of floats of both signs through fields of every shape the program prints with.
TEST(NumberRounding, TheQuickFieldTextIsTheTextByDigits) {
    const console::NumericField fields[] = {
        {1, false, 0}, {2, false, 0}, {4, false, 0}, {6, false, 0}, {1, true, 2},
        {1, true, 3},  {2, true, 2},  {3, true, 1},  {4, true, 1},  {2, true, 3},
        {3, true, 3},  {0, true, 2},  {2, true, 0},  {7, true, 1},  {1, true, 9},
    };
    int decided = 0;
    for (std::uint32_t bits = 1; bits < 0x50800000u; bits += 90'001) {
        for (const float value : {std::bit_cast<float>(bits), -std::bit_cast<float>(bits)}) {
            for (const console::NumericField& field : fields) {
                if (const auto quick = rounding::quick_field_text(value, field)) {
                    ++decided;
                    ASSERT_EQ(*quick, rounding::field_text_by_digits(value, field))
                        << value << " in " << field.integer_positions << "." << field.decimals;
                }
            }
        }
    }
    EXPECT_GT(decided, 300'000);
}

// The quick route writes its digits in 32 bits below 2^32 once scaled and in 64 bits from there:
// the floats on either side of that edge, for each count of places, write as the digits of the
// rounding do; and what is no number is left to the full route.
TEST(NumberRounding, TheQuickFieldTextIsTheTextByDigitsOnEitherSideOf32Bits) {
    int decided = 0;
    for (int places = 0; places <= 9; ++places) {
        const console::NumericField field{12, places > 0, places};
        const float edge = 4294967296.0f / static_cast<float>(std::pow(10.0, places));
        float value = edge;
        for (int step = 0; step < 200; ++step) {
            value = std::nextafter(value, 0.0f);
        }
        for (int step = 0; step < 400; ++step, value = std::nextafter(value, infinity)) {
            for (const float signed_value : {value, -value}) {
                if (const auto quick = rounding::quick_field_text(signed_value, field)) {
                    ++decided;
                    ASSERT_EQ(*quick, rounding::field_text_by_digits(signed_value, field))
                        << signed_value << " to " << places << " places";
                }
            }
        }
    }
    EXPECT_GT(decided, 7'000);
    for (const float value : {quiet_nan, -quiet_nan, infinity, -infinity}) {
        EXPECT_FALSE(rounding::quick_field_text(value, {3, true, 2})) << value;
    }
}

TEST(NumberFromText, ConvertsToTheNearestSingle) {
    const ReadCase cases[] = {
        {"220", 220.0f},
        {" 220", 220.0f},
        {".7", 0.7f},
        {"", 0.0f},
        {"1.5E+03", 1500.0f},
        {"1.5D+03", 1500.0f},
        {"1.5d3", 1500.0f},
        {"25e-1", 2.5f},
        {"-2.5E-01", -0.25f},
        {"+4", 4.0f},
        {"5.", 5.0f},
        {"000.000123e3", 0.123f},
        {"1.005", 1.005f},
        {"16777217", 16777216.0f},  // halfway: to the even neighbour
        {"16777217.000001", 16777218.0f},
        {"0.10000000000000000000000000000000000000000000000000000001", 0.1f},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(number_from_text(c.text), c.expected) << '"' << c.text << '"';
    }
}

TEST(NumberFromText, StopsAtTheFirstCharacterThatDoesNotFit) {
    const ReadCase cases[] = {
        {"12abc", 12.0f},  {"1E", 1.0f},  {"1E+", 1.0f}, {"2D-x", 2.0f}, {"3.5.2", 3.5f},
        {"1e2e3", 100.0f}, {"4 5", 4.0f}, {"6,7", 6.0f}, {"abc", 0.0f},  {"-", 0.0f},
        {".", 0.0f},       {"E5", 0.0f},  {"--1", 0.0f}, {"+-1", 0.0f},  {"-.5", -0.5f},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(number_from_text(c.text), c.expected) << '"' << c.text << '"';
    }
}

TEST(NumberFromText, KeepsFarMagnitudesFinite) {
    const ReadCase cases[] = {
        {"3.4028235e38", FLT_MAX},
        {"3.4028236e38", FLT_MAX},
        {"1e39", FLT_MAX},
        {"-1e39", -FLT_MAX},
        {"1e999999999999999999999", FLT_MAX},
        {"-1D400", -FLT_MAX},
        {"1e-45", smallest_subnormal},
        {"-1.4e-45", -smallest_subnormal},
        {"1e-50", 0.0f},
        {"1e-999999999999999999999", 0.0f},
        {"0e999999", 0.0f},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(number_from_text(c.text), c.expected) << '"' << c.text << '"';
    }
    const std::string long_mantissa = "1" + std::string(500, '0') + "e-500";
    EXPECT_EQ(number_from_text(long_mantissa), 1.0f);
    const std::string leading_zeros = "0." + std::string(60, '0') + "25e62";
    EXPECT_EQ(number_from_text(leading_zeros), 25.0f);
}

TEST(UpperCase, RaisesOnlyTheLettersAToZ) {
    EXPECT_EQ(upper_case("ultimo"), "ULTIMO");
    EXPECT_EQ(upper_case("az AZ 09 `{@["), "AZ AZ 09 `{@[");
    // Code page 437: u grave (0x97) and e grave (0x8A) stay as they are.
    EXPECT_EQ(upper_case("pi\x97 caff\x8A"), "PI\x97 CAFF\x8A");
    EXPECT_EQ(upper_case(std::string_view("a\0b", 3)), std::string_view("A\0B", 3));
}

// ---------------------------------------------------------------------------------------------
// Random single-precision values through both number texts.

// A decimal text in canonical form: sign, significant digits without leading or trailing
// zeros, and the power of ten of the first of them. Zero has no digits and no sign.
struct Canonical {
    bool negative = false;
    std::string digits;
    int first_power = 0;
    friend bool operator==(const Canonical&, const Canonical&) = default;
};

Canonical canonical(std::string_view text) {
    Canonical result;
    int integer_digits = 0;
    bool after_point = false;
    std::size_t position = 0;
    for (; position < text.size(); ++position) {
        const char c = text[position];
        if (c == '-') {
            result.negative = true;
        } else if (c == '.') {
            after_point = true;
        } else if (c >= '0' && c <= '9') {
            result.digits += c;
            integer_digits += after_point ? 0 : 1;
        } else if (c == 'E' || c == 'e') {
            break;
        }
    }
    int exponent = 0;
    if (position < text.size()) {
        const char* start = text.data() + position + 1;
        start += *start == '+';
        std::from_chars(start, text.data() + text.size(), exponent);
    }
    const auto first = result.digits.find_first_not_of('0');
    if (first == std::string::npos) {
        return {};
    }
    result.first_power = integer_digits - static_cast<int>(first) - 1 + exponent;
    result.digits = result.digits.substr(first);
    result.digits.resize(result.digits.find_last_not_of('0') + 1);
    return result;
}

// A reference rounding by the standard library, which rounds exact halves to even; the cases
// where that differs are exact halves, which the tables above cover.
std::string reference_text(float value, std::chars_format form, int precision) {
    std::array<char, 400> text{};
    const auto end =
        std::to_chars(text.data(), text.data() + text.size(), value, form, precision).ptr;
    return std::string(text.data(), end);
}

// Whether the exact value has a 5 and then only zeros at the given significant digit (or,
// for fixed, at the given decimal place).
bool is_exact_half(float value, std::chars_format form, int kept) {
    const std::string exact = reference_text(std::fabs(value), form, 200);
    const auto point = exact.find('.');
    const std::string digits =
        exact.substr(0, point) + exact.substr(point + 1, exact.find('e') - point - 1);
    const std::size_t at = form == std::chars_format::fixed ? point + static_cast<std::size_t>(kept)
                                                            : static_cast<std::size_t>(kept);
    if (form == std::chars_format::scientific) {
        const std::size_t first = digits.find_first_not_of('0');
        return digits.substr(first + at, 1) == "5" &&
               digits.find_first_not_of('0', first + at + 1) == std::string::npos;
    }
    return digits.substr(at, 1) == "5" &&
           digits.find_first_not_of('0', at + 1) == std::string::npos;
}

// The single nearest to a plain number text, read by the standard library.
float nearest_single(std::string_view text) {
    const std::string_view clean = text.substr(text.find_first_not_of(' '));
    float value = 0;
    std::from_chars(clean.data(), clean.data() + clean.size(), value);
    return value;
}

bool only_number_characters(std::string_view text, std::string_view literal = "") {
    for (const char c : text) {
        if (std::string_view("0123456789 .-%E+").find(c) == std::string_view::npos &&
            literal.find(c) == std::string_view::npos) {
            return false;
        }
    }
    return true;
}

std::vector<float> random_singles(std::size_t count) {
    std::mt19937 generator(20240611);
    std::vector<float> values;
    for (std::size_t i = 0; i < count; ++i) {
        values.push_back(std::bit_cast<float>(static_cast<std::uint32_t>(generator())));
    }
    return values;
}

constexpr std::size_t fuzz_count = 30000;

void check_plain_text(float value) {
    const std::string text = plain_number_text(value);
    if (!std::isfinite(value)) {
        EXPECT_EQ(text, " -------");
        return;
    }
    ASSERT_TRUE(only_number_characters(text)) << text;
    EXPECT_TRUE(text[0] == ' ' || text[0] == '-') << text;
    const float read_back = number_from_text(text);
    EXPECT_EQ(read_back, nearest_single(text)) << text;
    EXPECT_EQ(plain_number_text(read_back), text) << "not stable: " << value;
    if (!is_exact_half(value, std::chars_format::scientific, 7)) {
        EXPECT_EQ(canonical(text),
                  canonical(reference_text(value, std::chars_format::scientific, 6)))
            << text << " for " << value;
    }
}

TEST(NumberTextFuzz, PlainTextReadsBackToTheNearestSingle) {
    for (const float value : random_singles(fuzz_count)) {
        check_plain_text(value);
    }
}

struct FieldShape {
    std::string_view format;
    std::size_t width;
    int decimals;
};

// The digits a field shows, with the lone 0 before the point left out.
int shown_digits(std::string_view mantissa) {
    const auto zero_point = mantissa.find("0.");
    int digits = 0;
    for (const char c : mantissa) {
        digits += c >= '0' && c <= '9';
    }
    const bool lone_zero =
        zero_point != std::string_view::npos &&
        (zero_point == 0 || mantissa[zero_point - 1] < '0' || mantissa[zero_point - 1] > '9');
    return digits - (lone_zero ? 1 : 0);
}

void check_field(const FieldShape& shape, float value) {
    const std::string text = format_one(shape.format, value);
    if (!std::isfinite(value)) {
        std::string hyphens(shape.format);
        std::replace_if(
            hyphens.begin(), hyphens.end(), [](char c) { return c == '#' || c == '.'; }, '-');
        EXPECT_EQ(text, hyphens);
        return;
    }
    ASSERT_TRUE(only_number_characters(text)) << text;
    if (text.find('%') == std::string::npos) {
        EXPECT_EQ(text.size(), shape.width) << '"' << shape.format << "\" " << text;
    }
    const auto exponent = text.find('E');
    if (exponent == std::string::npos) {
        if (!is_exact_half(value, std::chars_format::fixed, shape.decimals)) {
            EXPECT_EQ(canonical(text),
                      canonical(reference_text(value, std::chars_format::fixed, shape.decimals)))
                << '"' << shape.format << "\" " << text << " for " << value;
        }
        return;
    }
    const int precision = shown_digits(std::string_view(text).substr(0, exponent)) - 1;
    if (!is_exact_half(value, std::chars_format::scientific, precision + 1)) {
        EXPECT_EQ(canonical(text),
                  canonical(reference_text(value, std::chars_format::scientific, precision)))
            << '"' << shape.format << "\" " << text << " for " << value;
    }
}

TEST(NumberTextFuzz, FieldsKeepTheirWidthAndShowTheRoundedValue) {
    const FieldShape shapes[] = {
        {"#####", 5, 0}, {"###.#", 5, 1}, {"##.###", 6, 3}, {"#.###", 5, 3},
        {"#.#", 3, 1},   {"#.##", 4, 2},  {"##", 2, 0},     {" ##", 3, 0},
        {"####", 4, 0},  {"##.##", 5, 2}, {"##.#", 4, 1},   {"###.###", 7, 3},
    };
    for (const float value : random_singles(fuzz_count)) {
        for (const auto& shape : shapes) {
            check_field(shape, value);
        }
    }
}

TEST(NumberTextFuzz, WholeFormatKeepsItsWidthWhenEveryNumberFits) {
    constexpr std::string_view format = "Volt Sec#  ###.# / Amp #.###";
    const std::vector<float> values = random_singles(3 * fuzz_count);
    for (std::size_t i = 0; i + 2 < values.size(); i += 3) {
        const FormatItem items[] = {values[i], values[i + 1], values[i + 2]};
        const std::string text = format_items(format, items);
        ASSERT_TRUE(only_number_characters(text, "VoltSecAmp/")) << text;
        if (text.find('%') == std::string::npos) {
            EXPECT_EQ(text.size(), format.size()) << text;
            EXPECT_EQ(text.substr(0, 8), "Volt Sec");
            EXPECT_EQ(text.substr(16, 7), " / Amp ");
        }
    }
}

}  // namespace
}  // namespace trasfo::console
