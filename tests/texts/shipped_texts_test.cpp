// The texts file that ships with the game, held to every rule of the texts-file format and to
// the codes that the game's code names.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <variant>

#include "texts/csv_reader.h"
#include "texts/text_codes.h"
#include "texts/texts.h"

namespace vorlix::Texts {
namespace {

// Binary mode keeps line ends and bytes as they are on disk. A file that does not open fails the
// test but still returns an empty string, so callers whose checks would pass on nothing assert
// that first.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in.is_open()) << path;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string ShippedFile() {
    return ReadFile(VORLIX_SOURCE_DIR "/assets/Texts.csv");
}

// Code constant name → code, as written in the header of text codes:
//   inline constexpr char NAME[] = "code";
std::map<std::string, std::string> HeaderCodes() {
    const std::string header = ReadFile(VORLIX_SOURCE_DIR "/src/texts/text_codes.h");
    std::map<std::string, std::string> codes;
    const std::string_view lead = "inline constexpr char ";
    // A plain text search, so a declaration is found only when spelled exactly as in the pattern
    // above.
    for (size_t at = header.find(lead); at != std::string::npos; at = header.find(lead, at + 1)) {
        const size_t name = at + lead.size();
        const size_t open = header.find("[] = \"", name);
        // The opening pattern is 6 characters long, so the code starts at open + 6. If open is
        // npos the sum wraps to 5, which is harmless because the next line stops the loop.
        const size_t close = header.find("\";", open + 6);
        if (open == std::string::npos || close == std::string::npos) break;
        codes[header.substr(name, open - name)] = header.substr(open + 6, close - open - 6);
    }
    return codes;
}

// Walks from lead byte to lead byte. For "\xC3\xA9" the lead C3 gives length 2, and A9 & 0xC0 is
// 0x80, so it counts as a continuation byte.
bool ValidUtf8(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = (unsigned char)s[i];
        // Length 0 marks a byte that cannot start a character: a stray continuation byte, C0 and
        // C1, or a value above F4.
        size_t len = c < 0x80                 ? 1
                     : c >= 0xC2 && c <= 0xDF ? 2
                     : c >= 0xE0 && c <= 0xEF ? 3
                     : c >= 0xF0 && c <= 0xF4 ? 4
                                              : 0;
        // Refuses a character cut off by the end of the text before its missing bytes would be
        // read.
        if (len == 0 || i + len > s.size()) return false;
        for (size_t k = 1; k < len; ++k)
            if (((unsigned char)s[i + k] & 0xC0) != 0x80) return false;
        i += len;
    }
    return true;
}

// Texts that may equal the English one: the same word in that language.
const std::set<std::pair<std::string, std::string>> kSameAsEnglish = {
    {"SETTINGS_VERSION", "FR"},
    {"SETTINGS_VERSION", "DE"},
    {"TUTORIAL_HAMMER_TITLE", "DE"},
};

// Codes written out here apart from the header, so that renaming or removing one there fails the
// test of the named codes.
const char* const kLogicCodes[] = {"tu_turno",     "jugador",      "has_ganado", "has_perdido",
                                   "gana_player1", "gana_player2", "ttt_draw"};

TEST(ShippedTexts, IsPlainUtf8WithoutMarkOrControlCharacters) {
    const std::string file = ShippedFile();
    ASSERT_FALSE(file.empty());
    EXPECT_TRUE(ValidUtf8(file));
    // A byte-order mark is valid UTF-8, so the check above lets it through and it needs its own.
    EXPECT_NE(file.substr(0, 3), "\xEF\xBB\xBF");
    // The cast matters where char is signed: the bytes of an accented letter would be negative
    // there and count as control characters. A tab is refused too.
    for (char c : file) EXPECT_FALSE((unsigned char)c < 0x20 && c != '\n' && c != '\r') << int(c);
    // CleanCell drops backslashes, so one in the file would vanish from the text shown.
    EXPECT_EQ(file.find('\\'), std::string::npos) << "a backslash cannot be written";
}

TEST(ShippedTexts, HeaderNamesTheCodeAndEveryLanguageOnceAndBare) {
    const std::string file = ShippedFile();
    // The cells are views, so the file's text must stay in a named variable while they are used.
    // They are not cleaned: a quoted "EN" would not parse as a language.
    const auto header = CSVReader::SplitCells(CSVReader::SplitLines(file)[0]);
    ASSERT_FALSE(header.empty());
    EXPECT_EQ(header[0], "Code");
    std::set<LanguageCode> languages;
    for (size_t i = 1; i < header.size(); ++i) {
        const auto language = ParseLanguageCode(header[i]);
        ASSERT_TRUE(language) << header[i];
        EXPECT_TRUE(languages.insert(*language).second) << header[i] << " twice";
    }
    // Each language was inserted only once, so an equal count means that none is missing.
    EXPECT_EQ(languages.size(), kAllLanguages.size());
}

TEST(ShippedTexts, EveryLineIsACodeAndOneWellQuotedCellPerLanguage) {
    const std::string file = ShippedFile();
    const auto lines = CSVReader::SplitLines(file);
    const size_t columns = CSVReader::SplitCells(lines[0]).size();
    std::set<std::string> codes;
    for (size_t l = 1; l < lines.size(); ++l) {
        SCOPED_TRACE("line " + std::to_string(l + 1));
        // The line break at the end of the file leaves one empty last line; a blank line anywhere
        // else is an error here, although the reader would skip it.
        if (lines[l].empty()) {
            EXPECT_EQ(l, lines.size() - 1) << "only the end of the file may leave a line empty";
            continue;
        }
        const auto cells = CSVReader::SplitCells(lines[l]);
        ASSERT_EQ(cells.size(), columns);
        for (std::string_view raw : cells) {
            // Either bare, or quoted because it holds a comma; never a quote inside.
            const bool quoted = raw.size() >= 2 && raw.front() == '"' && raw.back() == '"';
            const std::string_view inner = quoted ? raw.substr(1, raw.size() - 2) : raw;
            EXPECT_EQ(inner.find('"'), std::string_view::npos) << raw;
            // Holds both ways: a comma needs quotes, and quotes without a comma are refused.
            EXPECT_EQ(quoted, inner.find(',') != std::string_view::npos) << raw;
            EXPECT_FALSE(inner.empty()) << "empty cell";
            // Building the table refuses a text that reads as a number, so "1,000" is not allowed
            // even in quotes.
            EXPECT_TRUE(std::holds_alternative<std::string>(CSVReader::ToValue(std::string(inner))))
                << raw << " reads as a number";
            // Cleaning may take off the outer quotes and nothing else.
            EXPECT_EQ(CSVReader::CleanCell(raw), inner) << raw;
            EXPECT_FALSE(inner.front() == ' ' || inner.back() == ' ') << "spaces around " << raw;
            std::string markup(inner);
            // Takes out each <br>, 4 characters, so that an angle bracket still left belongs to
            // other markup.
            for (size_t at; (at = markup.find("<br>")) != std::string::npos;) markup.erase(at, 4);
            EXPECT_EQ(markup.find_first_of("<>"), std::string::npos) << "markup other than <br>";
        }
        EXPECT_TRUE(codes.insert(std::string(cells[0])).second) << cells[0] << " twice";
    }
}

TEST(ShippedTexts, BuildsIntoATableOfEveryLanguage) {
    Texts::Table table;
    const auto error = Texts::Build(ShippedFile(), table);
    ASSERT_FALSE(error) << error->Describe("Texts.csv");
    for (LanguageCode language : kAllLanguages) EXPECT_EQ(table.count(language), 1u);
}

TEST(ShippedTexts, HoldsExactlyTheNamedCodesTranslatedInEveryLanguage) {
    const std::map<std::string, std::string> named = HeaderCodes();
    // Without this, a header whose declarations no longer match the search would give no codes and
    // the loop below would check nothing.
    ASSERT_FALSE(named.empty());
    for (const auto& [constant, code] : named) {
        std::string upper = code;
        // The constant is the code in capitals: tu_turno must be named TU_TURNO. The cast keeps
        // toupper's argument in its valid range.
        for (char& c : upper) c = char(std::toupper((unsigned char)c));
        EXPECT_EQ(constant, upper);
    }
    std::set<std::string> codes;
    for (const auto& [constant, code] : named) codes.insert(code);
    for (const char* code : kLogicCodes) EXPECT_EQ(codes.count(code), 1u) << code;

    const Texts texts(ShippedFile());
    const auto& english = texts.texts_.at(LanguageCode::EN);
    std::set<std::string> inFile;
    for (const auto& [code, text] : english) inFile.insert(code);
    // Equal sets catch both a code in the file that has no constant and a constant that has no
    // line in the file.
    EXPECT_EQ(inFile, codes) << "the file and text_codes.h must list the same codes";

    for (const std::string& code : codes) {
        for (LanguageCode language : kAllLanguages) {
            const std::string name(LanguageName(language));
            const auto& map = texts.texts_.at(language);
            const auto found = map.find(code);
            ASSERT_NE(found, map.end()) << code << " " << name;
            EXPECT_FALSE(found->second.empty()) << code << " " << name;
            if (language == LanguageCode::EN) continue;
            // The list of exceptions is checked both ways: an unlisted text equal to the English
            // one is taken for untranslated, and a listed one that now differs fails until its
            // entry is removed. So SETTINGS_VERSION must match English in FR and DE and differ
            // elsewhere.
            EXPECT_EQ(found->second == english.at(code), kSameAsEnglish.count({code, name}) == 1)
                << code << " in " << name << ": " << found->second;
        }
    }
}

// HeaderCodes does not know comments, so a declaration inside one would be counted as a live code.
TEST(ShippedTexts, HeaderOfCodesHoldsNoComments) {
    const std::string header = ReadFile(VORLIX_SOURCE_DIR "/src/texts/text_codes.h");
    EXPECT_EQ(header.find("//"), std::string::npos);
    EXPECT_EQ(header.find("/*"), std::string::npos);
}

}  // namespace
}  // namespace vorlix::Texts
