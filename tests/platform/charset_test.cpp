#include <gtest/gtest.h>

#include <string>

#include "platform/platform.h"

namespace trasfo::platform {
namespace {

TEST(CharsetTest, TextsAreConvertedToTheLocaleCharsetWithTransliteration) {
    const std::string text = "PagGiù perché © — ↑";
    EXPECT_EQ(text_in_charset(text, "UTF-8"), text);
    // Without accented letters, a vowel and an apostrophe as Italian is written in ASCII.
    EXPECT_EQ(text_in_charset(text, "ANSI_X3.4-1968"), "PagGiu' perche' (C) -- ?");
    EXPECT_EQ(text_in_charset(text, "ISO-8859-1"), "PagGi\xf9 perch\xe9 \xa9 -- ?");
    // Bytes that are no UTF-8 become one "?" each; an unknown charset leaves the text alone.
    EXPECT_EQ(text_in_charset("a\xff\xfe b", "ANSI_X3.4-1968"), "a?? b");
    EXPECT_EQ(text_in_charset(text, "NO-SUCH-CHARSET"), text);
}

}  // namespace
}  // namespace trasfo::platform
