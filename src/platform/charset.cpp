// Text in the locale's character set, by iconv.
#include <iconv.h>
#include <locale.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "platform/platform.h"

namespace trasfo::platform {
namespace {

// Runs its body with the C.UTF-8 character rules for this thread: glibc's iconv
// transliterates only under a UTF-8 locale, and a POSIX locale would give "?" for every "ù".
class Utf8CharacterRules {
  public:
    Utf8CharacterRules() : rules_(newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{})) {
        if (rules_ != locale_t{}) {
            earlier_ = uselocale(rules_);
        }
    }
    ~Utf8CharacterRules() {
        if (rules_ != locale_t{}) {
            uselocale(earlier_);
            freelocale(rules_);
        }
    }
    Utf8CharacterRules(const Utf8CharacterRules&) = delete;
    Utf8CharacterRules& operator=(const Utf8CharacterRules&) = delete;

  private:
    locale_t rules_;
    locale_t earlier_{};
};

// Whether the character set has the accented vowels of Italian ("ù" stands for them all).
bool has_accented_vowels(const std::string& charset) {
    const iconv_t conversion = iconv_open(charset.c_str(), "UTF-8");
    if (conversion == reinterpret_cast<iconv_t>(static_cast<std::intptr_t>(-1))) {
        return true;  // an unknown charset: the text is left alone
    }
    std::string u_grave = "\u00f9";
    char* in = u_grave.data();
    std::size_t in_left = u_grave.size();
    std::array<char, 8> buffer{};
    char* out = buffer.data();
    std::size_t out_left = buffer.size();
    const bool converted =
        iconv(conversion, &in, &in_left, &out, &out_left) != static_cast<std::size_t>(-1);
    iconv_close(conversion);
    return converted;
}

// The accented vowels as the vowel and an apostrophe, as Italian is written in plain ASCII:
// "più" as "piu'", "c'è" as "c'e'".
std::string with_plain_vowels(std::string_view text) {
    constexpr std::array<std::pair<std::string_view, std::string_view>, 12> vowels = {{
        {"à", "a'"},
        {"è", "e'"},
        {"é", "e'"},
        {"ì", "i'"},
        {"ò", "o'"},
        {"ù", "u'"},
        {"À", "A'"},
        {"È", "E'"},
        {"É", "E'"},
        {"Ì", "I'"},
        {"Ò", "O'"},
        {"Ù", "U'"},
    }};
    std::string plain;
    while (!text.empty()) {
        const auto found = std::find_if(vowels.begin(), vowels.end(), [text](const auto& vowel) {
            return text.starts_with(vowel.first);
        });
        if (found != vowels.end()) {
            plain += found->second;
            text.remove_prefix(found->first.size());
        } else {
            plain += text.front();
            text.remove_prefix(1);
        }
    }
    return plain;
}

}  // namespace

bool is_utf8_charset(std::string_view charset) {
    return charset == "UTF-8" || charset == "utf-8" || charset == "UTF8" || charset == "utf8";
}

std::string text_in_charset(std::string_view utf8_text, const std::string& charset) {
    std::string text(utf8_text);
    if (is_utf8_charset(charset)) {
        return text;
    }
    const Utf8CharacterRules rules;
    if (!has_accented_vowels(charset)) {
        text = with_plain_vowels(text);
    }
    const iconv_t conversion = iconv_open((charset + "//TRANSLIT").c_str(), "UTF-8");
    if (conversion == reinterpret_cast<iconv_t>(static_cast<std::intptr_t>(-1))) {
        return text;
    }
    std::string converted;
    char* in = text.data();
    std::size_t in_left = text.size();
    std::array<char, 256> buffer{};
    while (in_left > 0) {
        char* out = buffer.data();
        std::size_t out_left = buffer.size();
        const std::size_t result = iconv(conversion, &in, &in_left, &out, &out_left);
        converted.append(buffer.data(), buffer.size() - out_left);
        if (result == static_cast<std::size_t>(-1) && errno != E2BIG) {
            // A byte that is no UTF-8, or a character the charset cannot show at all.
            converted += '?';
            ++in;
            --in_left;
        }
    }
    iconv_close(conversion);
    return converted;
}

}  // namespace trasfo::platform
