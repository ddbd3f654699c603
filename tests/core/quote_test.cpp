#include "core/quote.h"

#include <gtest/gtest.h>

#include "support/quoted.h"

namespace {

std::string Repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

using vx::prueba::Quoted;

TEST(Quote, KeepsAtMostFortyWholeCharactersOnOneLine) {
    struct Case {
        std::string text;
        std::string quoted;
    };
    const Case cases[] = {
        {"", "''"},
        {"abc", "'abc'"},
        {Repeat("a", 40), Quoted(Repeat("a", 40))},
        {Repeat("a", 41), Quoted(Repeat("a", 40), true)},
        {Repeat("a", 128 * 1024), Quoted(Repeat("a", 40), true)},
        // Two-, three- and four-byte characters count as one each and are never cut.
        {Repeat("\xC3\xA9", 64 * 1024), Quoted(Repeat("\xC3\xA9", 40), true)},
        {Repeat("a", 39) + "\xE2\x82\xAC" + "b", Quoted(Repeat("a", 39) + "\xE2\x82\xAC", true)},
        {Repeat("\xF0\x9F\x98\x80", 41), Quoted(Repeat("\xF0\x9F\x98\x80", 40), true)},
        // Control characters and bytes that are no UTF-8 show as escapes.
        {"a\nb\tc\rd", "'a\\nb\\tc\\rd'"},
        {"\x1b[31mred", "'\\x1b[31mred'"},
        {"\x7f", "'\\x7f'"},
        {"caf\xC3", "'caf\\xc3'"},                       // cut short
        {"\xC3\x28", "'\\xc3('"},                        // a lead byte without its follower
        {"\xC0\xAF", "'\\xc0\\xaf'"},                    // overlong
        {"\xED\xA0\x80", "'\\xed\\xa0\\x80'"},           // a surrogate
        {"\xF4\x90\x80\x80", "'\\xf4\\x90\\x80\\x80'"},  // above U+10FFFF
        {"\xFF", "'\\xff'"},
        {"back\\slash", "'back\\\\slash'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.quoted);
        EXPECT_EQ(vx::Quote(c.text), c.quoted);
    }
    EXPECT_EQ(vx::Quote("abcdef", 3), "'abc'...");
}

}  // namespace
