// g++ 12 warns falsely inside <regex> at -O2 with the sanitizers (maybe-uninitialized in the
// std::function of a regex state); the warning is off for this file only.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

#include "texts/csv_reader.h"

#include <gtest/gtest.h>

#include <random>
#include <regex>
#include <string>
#include <vector>

namespace vorlix {
namespace {

using Value = CSVReader::Value;

// Copies the views into owned strings, so that the pieces of a scanner compare with those
// RegexSplit builds. The braces pick the iterator-range constructor, since an iterator does not
// convert to a string.
std::vector<std::string> ToStrings(const std::vector<std::string_view>& pieces) {
    return {pieces.begin(), pieces.end()};
}

// The pieces between the matches of `re`, as a regular-expression split gives them.
std::vector<std::string> RegexSplit(const std::string& text, const std::regex& re) {
    // With n matches there are n + 1 pieces: a text without a match comes back whole, and an empty
    // one gives a single empty piece.
    std::vector<std::string> pieces;
    size_t start = 0;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator();
         ++it) {
        pieces.push_back(text.substr(start, size_t(it->position()) - start));
        // The next piece begins behind the match: for a comma at position 1 of "a,b", start
        // becomes 2.
        start = size_t(it->position() + it->length());
    }
    // After a match at the very end, start equals the text's size; substr then gives the empty
    // last piece instead of throwing.
    pieces.push_back(text.substr(start));
    return pieces;
}

// maxLen counts picks, not bytes, so a two-character entry adds two bytes for one pick. The
// alphabet must not be empty, as size() - 1 would wrap around.
std::string RandomText(std::mt19937& rng, const std::vector<std::string>& alphabet, size_t maxLen) {
    std::uniform_int_distribution<size_t> len(0, maxLen);
    std::uniform_int_distribution<size_t> pick(0, alphabet.size() - 1);
    std::string s;
    for (size_t n = len(rng); n > 0; --n) s += alphabet[pick(rng)];
    return s;
}

TEST(CsvSplit, CellScannerCutsWhereTheCellExpressionMatches) {
    const std::regex re(std::string(CSVReader::SPLIT_RE), std::regex::ECMAScript);
    std::mt19937 rng(20240611);
    // Comma and quote stand twice, so each is picked 2 times in 9 and lines where quotes decide
    // the cut come up often.
    const std::vector<std::string> alphabet = {"a",  "b",  ",", ",",       "\"",
                                               "\"", "\\", " ", "\xC3\xA9"};
    for (int i = 0; i < 20000; ++i) {
        const std::string line = RandomText(rng, alphabet, 24);
        ASSERT_EQ(ToStrings(CSVReader::SplitCells(line)), RegexSplit(line, re)) << "line: " << line;
    }
}

TEST(CsvSplit, LineScannerCutsWhereTheLineExpressionMatches) {
    const std::regex re(std::string(CSVReader::LINE_SPLIT_RE), std::regex::ECMAScript);
    std::mt19937 rng(7);
    // The two-character breaks come up as single picks, and neighbouring picks also form runs such
    // as "\r\n\r", where the cut depends on which characters pair first.
    const std::vector<std::string> alphabet = {"a", ",", "\r", "\n", "\r\n", "\n\r"};
    for (int i = 0; i < 20000; ++i) {
        const std::string text = RandomText(rng, alphabet, 16);
        ASSERT_EQ(ToStrings(CSVReader::SplitLines(text)), RegexSplit(text, re));
    }
}

// Two different break characters in a row are one break, two equal ones are two. Pairing runs from
// the left: in "a\r\n\rb" the "\r\n" goes first and the lone "\r" is a second break, which leaves
// an empty line between a and b.
TEST(CsvSplit, LineBreaksPairUpInOrder) {
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases = {
        {"", {""}},
        {"a", {"a"}},
        {"a\r\nb", {"a", "b"}},
        {"a\n\rb", {"a", "b"}},
        {"a\r\rb", {"a", "", "b"}},
        {"a\n\nb", {"a", "", "b"}},
        {"a\r\n\rb", {"a", "", "b"}},
        {"a\n\r\nb", {"a", "", "b"}},
        {"a\n", {"a", ""}},
    };
    for (const auto& c : cases) EXPECT_EQ(ToStrings(CSVReader::SplitLines(c.text)), c.lines);
}

// In these cases a comma cuts when the number of quotes after it is even. In a,"b,c the first
// comma has one quote after it and stays, the second has none and cuts. The cells come back raw,
// with their quotes; CleanCell is what removes them.
TEST(CsvSplit, CommasSeparateOnlyOutsideQuotes) {
    struct Case {
        std::string line;
        std::vector<std::string> cells;
    };
    const std::vector<Case> cases = {
        {"", {""}},
        {"a,b,c", {"a", "b", "c"}},
        {",a,", {"", "a", ""}},
        {"a,\"b, c\",d", {"a", "\"b, c\"", "d"}},
        // Doubled quotes pair up among themselves and protect nothing.
        {"a,\"\"b,c\"\",d", {"a", "\"\"b", "c\"\"", "d"}},
        // An odd quote keeps every comma before it inside one cell.
        {"a,\"b,c", {"a,\"b", "c"}},
        {"a\"b,c\"d,e", {"a\"b,c\"d", "e"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ToStrings(CSVReader::SplitCells(c.line)), c.cells) << c.line;
}

// Whole runs of quotes go from both ends, so a cell of three quotes becomes empty, while quotes
// inside stay. A space at the edge shields the quotes behind it, because nothing is trimmed here.
TEST(CsvCell, LosesOuterQuotesAndEveryBackslash) {
    struct Case {
        std::string cell;
        std::string value;
    };
    const std::vector<Case> cases = {
        {"\"Hello, world\"", "Hello, world"},
        {"\"\"Hi\"\"", "Hi"},
        {"\"\"\"", ""},
        {"say \"hi\" now", "say \"hi\" now"},
        {"a\\b", "ab"},
        {"\\\\", ""},
        {"\"a\\\"", "a"},
        {"\\\"a", "\"a"},  // the quotes go first, then the backslashes
        {" \"a\" ", " \"a\" "},
    };
    for (const auto& c : cases) EXPECT_EQ(CSVReader::CleanCell(c.cell), c.value) << c.cell;
}

// Comparing two variants also compares which alternative they hold, so a whole number read as a
// float would fail against an integer.
TEST(CsvCell, ReadsIntegersThenDecimalsThenText) {
    struct Case {
        std::string text;
        Value value;
    };
    // One past the largest 32-bit integer falls through to float, and 1e60 overflows to infinity,
    // while the word "inf" stays text. Commas are accepted after a leading digit and before the
    // decimal point, and make the result a float: "1,000" is 1000.0f, but ",5" and "1.5,0" are
    // text. Blanks around a number are ignored, blanks inside it are not.
    const std::vector<Case> cases = {
        {"12", 12},
        {" -7\t", -7},
        {"+3", 3},
        {"2147483647", 2147483647},
        {"-2147483648", std::int32_t(-2147483647 - 1)},
        {"2147483648", 2147483648.0f},
        {"1.5", 1.5f},
        {".5", 0.5f},
        {"5.", 5.0f},
        {"-2.5e3", -2500.0f},
        {"1E-2", 0.01f},
        {"1,000", 1000.0f},
        {"1,000.25", 1000.25f},
        {"1,", 1.0f},
        {" 3.25 ", 3.25f},
        {"1e60", std::numeric_limits<float>::infinity()},
        {"", std::string("")},
        {"abc", std::string("abc")},
        {"1e", std::string("1e")},
        {",5", std::string(",5")},
        {"1.5,0", std::string("1.5,0")},
        {"1 000", std::string("1 000")},
        {"+", std::string("+")},
        {".", std::string(".")},
        {"- 1", std::string("- 1")},
        {"0x10", std::string("0x10")},
        {"inf", std::string("inf")},
        {"NaN", std::string("NaN")},
        {"12abc", std::string("12abc")},
        {"1.2.3", std::string("1.2.3")},
    };
    for (const auto& c : cases) EXPECT_EQ(CSVReader::ToValue(c.text), c.value) << c.text;
}

// The third input splits into two lines, but the second is empty and so gives no row.
TEST(CsvRead, FewerThanTwoLinesGiveNoRows) {
    EXPECT_TRUE(CSVReader::Read("").empty());
    EXPECT_TRUE(CSVReader::Read("Code,EN,ES").empty());
    EXPECT_TRUE(CSVReader::Read("Code,EN,ES\n").empty());
}

// The skip looks at the raw first cell: an empty one drops the line, while a cell of two quotes is
// not empty yet and keeps its row, with an empty code after cleaning.
TEST(CsvRead, RowsTakeTheHeaderNamesAndSkipLinesWithoutAFirstCell) {
    const auto rows = CSVReader::Read(
        "Code,EN,EN,\"X\"\n"
        "a,one,two,x,beyond\n"
        "\n"
        ",skipped\n"
        "b,\"c, d\"\n"
        "\"\",empty code\n");
    ASSERT_EQ(rows.size(), 3u);
    // The second EN column overwrites the first in place, the header name X keeps its quotes, and
    // the fifth cell has no header and is dropped.
    const std::vector<std::pair<std::string, Value>> a = {
        {"Code", "a"}, {"EN", "two"}, {"\"X\"", "x"}};
    EXPECT_EQ(rows[0].line, 2);
    EXPECT_EQ(rows[0].values, a);
    const std::vector<std::pair<std::string, Value>> b = {{"Code", "b"}, {"EN", "c, d"}};
    EXPECT_EQ(rows[1].line, 5);
    EXPECT_EQ(rows[1].values, b);
    EXPECT_EQ(rows[2].line, 6);
    EXPECT_EQ(*rows[2].Find("Code"), Value(std::string()));
    // This line has two cells, so its row holds no entry for the fourth column at all, rather than
    // an empty one.
    EXPECT_EQ(rows[2].Find("X"), nullptr);
}

// Entry i of the expected rows belongs to the line with i + 1 cells. At three cells the second "a"
// column turns x1 into x3 without moving it; at five, x5 replaces x2 in b's place. A seventh cell
// has no header.
TEST(CsvRead, RepeatedHeaderNamesKeepTheirFirstPlaceOnLinesOfEveryLength) {
    const auto rows = CSVReader::Read(
        "a,b,a,c,b,d\n"
        "x1\n"
        "x1,x2\n"
        "x1,x2,x3\n"
        "x1,x2,x3,x4\n"
        "x1,x2,x3,x4,x5\n"
        "x1,x2,x3,x4,x5,x6\n"
        "x1,x2,x3,x4,x5,x6,x7\n");
    using Values = std::vector<std::pair<std::string, Value>>;
    const Values expected[] = {
        {{"a", "x1"}},
        {{"a", "x1"}, {"b", "x2"}},
        {{"a", "x3"}, {"b", "x2"}},
        {{"a", "x3"}, {"b", "x2"}, {"c", "x4"}},
        {{"a", "x3"}, {"b", "x5"}, {"c", "x4"}},
        {{"a", "x3"}, {"b", "x5"}, {"c", "x4"}, {"d", "x6"}},
        {{"a", "x3"}, {"b", "x5"}, {"c", "x4"}, {"d", "x6"}},
    };
    ASSERT_EQ(rows.size(), std::size(expected));
    for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i].values, expected[i]) << i;
}

TEST(CsvRead, EveryKindOfLineEndGivesTheSameRows) {
    // The two empty entries put line ends back to back, so "\r\n\r\n" must pair up as two breaks;
    // a wrong pairing would shift the line number of b, which is 5.
    const std::string lines[] = {"Code,EN,ES", "a,\"x, y\",1", "", "b,\"\"q\"\",2.5"};
    std::vector<std::vector<CSVReader::Row>> results;
    for (std::string_view end : {"\r\n", "\n", "\r", "\n\r"}) {
        std::string text;
        for (const auto& l : lines) text += l + std::string(end);
        results.push_back(CSVReader::Read(text));
    }
    ASSERT_EQ(results[0].size(), 2u);
    EXPECT_EQ(*results[0][1].Find("ES"), Value(2.5f));
    for (const auto& r : results) {
        ASSERT_EQ(r.size(), results[0].size());
        for (size_t i = 0; i < r.size(); ++i) {
            EXPECT_EQ(r[i].line, results[0][i].line);
            EXPECT_EQ(r[i].values, results[0][i].values);
        }
    }
}

}  // namespace
}  // namespace vorlix
