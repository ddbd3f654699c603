/*
 * Checks how rich text is broken into lines and placed pieces, using a fixed-width measuring
 * function so that expected positions can be worked out by hand. Markup is parsed into runs, the
 * runs are laid out, and the resulting block is compared by line text, height or piece position.
 * Tests that look at a piece's run keep the parsed runs themselves, since the shared helper drops
 * them after layout.
 */
#include "platform/sdl/text_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using vx::TextAlign;
using vx::TextRun;
using vx::sdl::LayOutText;
using vx::sdl::TextBlock;

// Every character is 10 pixels wide; lines are 20 pixels apart.
float MeasureByLetters(std::string_view s) {
    return float(s.size()) * 10.0f;
}

TextBlock LayOut(const std::string& markup, float width, TextAlign align = TextAlign::Left) {
    return LayOutText(vx::ParseRichText(markup, vx::Color::White()), width, 20, align,
                      MeasureByLetters);
}

// The text of each line, pieces joined by '|'.
std::vector<std::string> Lines(const TextBlock& b) {
    // Sized from the block's line count, not from its pieces, so a line without any piece still
    // shows up as an empty string.
    std::vector<std::string> lines(size_t(b.lines));
    for (const auto& p : b.pieces) {
        auto& l = lines[size_t(p.line)];
        if (!l.empty()) l += '|';
        l += p.text;
    }
    return lines;
}

TEST(TextLayout, BreaksAndWrapsLines) {
    struct Case {
        const char* markup;
        float width;
        std::vector<std::string> lines;
    };
    // A line may fill the width exactly: "Vorlix" is 60 wide and stays whole at 60, while "one
    // two" at 70 breaks at 69. The space at a wrap is dropped.
    const Case cases[] = {
        {"one two three", 1000, {"one two three"}},
        {"one two three", 75, {"one two", "three"}},  // "one two" is 70 wide
        {"one two three", 69, {"one", "two", "three"}},
        {"one<br>two", 1000, {"one", "two"}},
        {"one\ntwo", 1000, {"one", "two"}},
        {"one<br><br>two", 1000, {"one", "", "two"}},
        {"one<br>", 1000, {"one", ""}},
        {"", 1000, {}},
        {"extraordinarily long", 50, {"extraordinarily", "long"}},  // a long word keeps its line
        {"  indented", 1000, {"  indented"}},
        {"ab <color=red>cd</color> ef", 1000, {"ab |cd| ef"}},
        {"ab <color=red>cd</color> ef", 55, {"ab |cd", "ef"}},
        {"V<color=red>or</color>lix wins", 60, {"V|or|lix", "wins"}},  // a word is not split
        {"no width wraps nothing", 0, {"no width wraps nothing"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.markup);
        const TextBlock b = LayOut(c.markup, c.width);
        EXPECT_EQ(Lines(b), c.lines);
        // Empty lines count too: "one<br><br>two" is 60 high, and empty markup is 0.
        EXPECT_EQ(b.height, 20.0f * float(c.lines.size()));
    }
}

TEST(TextLayout, PlacesPiecesByAlignmentAndLine) {
    // "ab cd" is 50 wide in a 100 wide block.
    struct Case {
        TextAlign align;
        float x;
    };
    for (const auto& c :
         {Case{TextAlign::Left, 0}, Case{TextAlign::Center, 25}, Case{TextAlign::Right, 50}}) {
        const TextBlock b = LayOut("ab cd<br>e", 100, c.align);
        // Stops here on a wrong count, before the indexing below could run past the end.
        ASSERT_EQ(b.pieces.size(), 2u);
        EXPECT_EQ(b.pieces[0].x, c.x);
        EXPECT_EQ(b.pieces[0].y, 0);
        EXPECT_EQ(b.pieces[0].width, 50);
        EXPECT_EQ(b.pieces[1].y, 20);
    }
}

TEST(TextLayout, KeepsRunsApartForColoursAndLinks) {
    const auto runs = vx::ParseRichText("see <link=\"https://example.com/a\">the page</link> now",
                                        vx::Color::White());
    const TextBlock b = LayOutText(runs, 1000, 20, TextAlign::Left, MeasureByLetters);
    ASSERT_EQ(b.pieces.size(), 3u);
    EXPECT_EQ(b.pieces[1].text, "the page");
    // A piece holds an index into the runs passed in, and the link is found through it.
    EXPECT_EQ(runs[b.pieces[1].run].link, "https://example.com/a");
    EXPECT_EQ(b.pieces[1].x, 40);  // after "see "
    // The link starts at 40 and its eight characters take 80.
    EXPECT_EQ(b.pieces[2].x, 120);
}

TEST(TextLayout, WrapsInsideALinkIntoOnePiecePerLine) {
    const auto runs =
        vx::ParseRichText("<link=\"https://example.com/a\">one two</link>", vx::Color::White());
    // "one two" needs 70, so at 40 it must wrap inside the single run.
    const TextBlock b = LayOutText(runs, 40, 20, TextAlign::Left, MeasureByLetters);
    ASSERT_EQ(b.pieces.size(), 2u);
    EXPECT_EQ(b.pieces[0].text, "one");
    EXPECT_EQ(b.pieces[1].text, "two");
    EXPECT_EQ(b.pieces[0].run, b.pieces[1].run);
    EXPECT_EQ(b.pieces[1].line, 1);
}

}  // namespace
