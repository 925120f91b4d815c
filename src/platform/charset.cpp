// Text in the locale's character set, by iconv.
#include <iconv.h>
#include <locale.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <string>
#include <string_view>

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
