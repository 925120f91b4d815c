// The quick route of number text: a common number in a numeric field, worked out in double
// precision and written from its last digit back. In the open, so that a caller whose field is
// known when the program is built has the route worked out for that field alone.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <string_view>

#include "console/number_text.h"

namespace trasfo::console {
namespace quick_route {

// The figures of a form and a workshop, for the quick route: up to 9 places.
constexpr int most_quick_places = 9;

// A magnitude rounded to `places` in double precision, for the quick route: the magnitude times
// 10^k, k up to 9, is exact in a double (the float's 24 bits times the 21 of 5^9, the powers of two
// apart), and so are the whole part of a double below 2^53 and what is left after it; the
// rounding decides exactly as the division does. Nothing from 2^53 on, nor for NaN or an infinity,
// which fail the comparison. Inlined into the quick route: a key of the workshop writes some forty
// figures.
constexpr std::array<double, most_quick_places + 1> double_powers_of_ten = {
    1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
constexpr double double_whole_limit = 9007199254740992.0;  // 2^53

// A scaled magnitude rounded to a whole number, halves up, in the width the caller knows it
// fits: the whole part and what is left after it are exact (above).
template <typename Whole>
[[gnu::always_inline]] inline Whole rounded_half_up(double scaled) {
    const auto whole = static_cast<Whole>(scaled);
    return static_cast<Whole>(whole + (scaled - static_cast<double>(whole) >= 0.5 ? 1 : 0));
}

// The positions the minus sign takes.
constexpr int sign_width(bool negative) {
    return negative ? 1 : 0;
}

// Whether a field has room for the lone 0 that stands for a whole part below 1.
constexpr bool has_lone_zero_room(const NumericField& field, bool negative) {
    return field.integer_positions > sign_width(negative);
}

[[gnu::always_inline]] inline std::optional<std::uint64_t> double_scaled(float magnitude,
                                                                         int places) {
    if (places < 0 || places > most_quick_places) {
        return std::nullopt;
    }
    const double scaled =
        static_cast<double>(magnitude) * double_powers_of_ten[static_cast<std::size_t>(places)];
    if (!(scaled < double_whole_limit)) {
        return std::nullopt;
    }
    // Through a signed number, which a double becomes in one instruction.
    return static_cast<std::uint64_t>(rounded_half_up<std::int64_t>(scaled));
}

constexpr int percent_growth_limit = 4;

// Two digits at a time, from the last: the quick route halves its divisions.
constexpr std::array<char, 200> digit_pairs = [] {
    std::array<char, 200> pairs{};
    for (std::size_t i = 0; i < 100; ++i) {
        pairs[2 * i] = static_cast<char>('0' + i / 10);
        pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
    return pairs;
}();

// The two digits of `pair` (below 100) just before `at`; the place of the first.
inline char* write_digit_pair(char* at, std::uint64_t pair) {
    at -= 2;
    std::memcpy(at, &digit_pairs[2 * pair], 2);
    return at;
}

constexpr std::array<char, widest_quick_field> quick_blanks = [] {
    std::array<char, widest_quick_field> blanks{};
    blanks.fill(' ');
    return blanks;
}();

// The digits of a scaled number, its last `decimals` after a point where the field has one, from
// `end` back; the place of its first digit, and in `whole_end` the end of its whole part. In the
// width of the number: a 32-bit division by 100 is a few instructions shorter.
template <typename Scaled>
[[gnu::always_inline]] inline char* write_scaled_digits(char* const end, Scaled rest,
                                                        const NumericField field,
                                                        const char*& whole_end) {
    char* at = end;
    int decimals_left = field.decimals;
    for (; decimals_left >= 2; decimals_left -= 2, rest /= 100) {
        at = write_digit_pair(at, rest % 100);
    }
    if (decimals_left != 0) {
        *--at = static_cast<char>('0' + rest % 10);
        rest /= 10;
    }
    if (field.has_point) {
        *--at = '.';
    }
    whole_end = at;
    // Pairs while two digits are left, so that the first pair never starts with a zero.
    for (; rest >= 10; rest /= 100) {
        at = write_digit_pair(at, rest % 100);
    }
    if (rest != 0) {
        *--at = static_cast<char>('0' + rest);
    }
    return at;
}

// A number that the double route rounds and that is not far too wide for a field of modest width,
// as the rules below write it, from its last character back to its first, at the end of `text`;
// empty for any other number, NaN and the infinities among them. The field is taken as a copy, so
// that the compiler need not read it again after each character written.
[[gnu::always_inline]] inline std::string_view write_quickly(float magnitude,
                                                             const NumericField field,
                                                             bool negative, QuickNumberText& text) {
    const auto scaled = double_scaled(magnitude, field.decimals);
    if (!scaled || field.width() > widest_quick_field) {
        return {};
    }
    char* const end = text.data() + text.size();
    // The blanks that pad the field are laid first, in a few wide stores, and written over.
    std::memcpy(end - widest_quick_field, quick_blanks.data(), widest_quick_field);
    const char* whole_end = end;
    char* at = *scaled <= std::numeric_limits<std::uint32_t>::max()
                   ? write_scaled_digits(end, static_cast<std::uint32_t>(*scaled), field, whole_end)
                   : write_scaled_digits(end, *scaled, field, whole_end);
    const int whole_digits = static_cast<int>(whole_end - at);
    const int excess = whole_digits + sign_width(negative) - field.integer_positions;
    if (excess > percent_growth_limit) {
        return {};
    }
    if (whole_digits == 0 && has_lone_zero_room(field, negative)) {
        *--at = '0';  // the lone zero
    }
    if (negative) {
        *--at = '-';
    }
    if (excess > 0) {
        *--at = '%';
    }
    at = std::min(at, end - field.width());
    return {at, static_cast<std::size_t>(end - at)};
}

}  // namespace quick_route

// The text of a value in a field known when the program is built, in exactly the field's width,
// as format_number_quickly writes it; empty where that is not so (a value wider than the field,
// or one the quick route does not take), which the general way then writes. Knowing the field,
// the route asks once, before the rounding and the digits, whether the value fits, and keeps
// the digits in 32 bits.
template <NumericField field>
[[gnu::always_inline]] inline std::string_view format_field_quickly(float value,
                                                                    QuickNumberText& text) {
    constexpr int places = field.integer_positions + field.decimals;
    static_assert(places <= quick_route::most_quick_places && field.integer_positions >= 0);
    constexpr auto width = static_cast<std::size_t>(field.width());
    constexpr auto power_of_ten = [](int exponent) {
        return quick_route::double_powers_of_ten[static_cast<std::size_t>(exponent)];
    };
    // A rounded magnitude fits below 10^places, or with a minus sign one place less (never where
    // the field has no place before its point). The magnitude times 10^decimals is exact in a
    // double (as in double_scaled), and it rounds, halves up, below such a limit exactly when it
    // is below the limit less a half: one comparison, which NaN and the infinities fail too.
    constexpr double limit = power_of_ten(places) - 0.5;
    constexpr double negative_limit =
        field.integer_positions > 0 ? power_of_ten(places - 1) - 0.5 : 0;
    const bool negative = value < 0;
    const double scaled = static_cast<double>(std::fabs(value)) * power_of_ten(field.decimals);
    if (!(scaled < (negative ? negative_limit : limit))) {
        return {};
    }
    const auto rounded = quick_route::rounded_half_up<std::uint32_t>(scaled);
    char* const end = text.data() + text.size();
    std::memcpy(end - width, quick_route::quick_blanks.data(), width);
    const char* whole_end = end;
    char* at = quick_route::write_scaled_digits(end, rounded, field, whole_end);
    if (at == whole_end && quick_route::has_lone_zero_room(field, negative)) {
        *--at = '0';  // the lone zero
    }
    if (negative) {
        *--at = '-';
    }
    return {end - width, width};
}

}  // namespace trasfo::console
