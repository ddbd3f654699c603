/*
 * Checks the text table from raw CSV text to the string a caller gets. Most tests hand a small
 * file to the Texts constructor or to Build; Build either fills the table or returns the line and
 * the rule broken, and the constructor logs that error and keeps an empty table. GetText then
 * reads the table and answers with a visible placeholder where it finds nothing. The log and the
 * device locale outlive a single test, so a capture is opened before the table is built, and the
 * locale is set back at the end.
 */
#include "texts/texts.h"

#include <gtest/gtest.h>

#include <ostream>

#include "core/log.h"
#include "engine/device.h"

namespace vorlix::Texts {
namespace {

using L = LanguageCode;

TEST(LanguageCodeNames, ConvertBothWaysExactly) {
    const std::pair<L, const char*> names[] = {{L::EN, "EN"}, {L::ES, "ES"}, {L::FR, "FR"},
                                               {L::PT, "PT"}, {L::RU, "RU"}, {L::DE, "DE"},
                                               {L::IT, "IT"}, {L::ID, "ID"}};
    for (size_t i = 0; i < std::size(names); ++i) {
        // The enum's numeric order is fixed by this check too: EN is 0 and ID is 7, so inserting a
        // language in the middle fails.
        EXPECT_EQ(int(names[i].first), int(i));
        EXPECT_EQ(LanguageName(names[i].first), names[i].second);
        EXPECT_EQ(ParseLanguageCode(names[i].second), names[i].first);
    }
    // Parsing neither trims nor ignores case, and a number is not taken for an enum value.
    for (const char* bad : {"en", "Es", " EN", "EN ", "0", "English", ""})
        EXPECT_EQ(ParseLanguageCode(bad), std::nullopt) << bad;
}

TEST(TextsBuild, TwoLanguagesGiveTheirOwnTexts) {
    const Texts texts("Code,EN,ES\nhello,Hello,Hola\n");
    EXPECT_EQ(texts.GetText(L::EN, "hello"), "Hello");
    EXPECT_EQ(texts.GetText(L::ES, "hello"), "Hola");
    // The table has one inner map per language, so its size counts languages, not codes.
    EXPECT_EQ(texts.texts_.size(), 2u);
}

// One file and its expected outcome. The name also becomes part of the test's name, so it must be
// unique and made of letters and digits.
struct BuildCase {
    const char* name;
    std::string file;
    int line;          // 0: the build succeeds
    const char* rule;  // a fragment of the rule broken
};

// Named, so that neither the test's name nor a failure shows the case's raw bytes.
void PrintTo(const BuildCase& c, std::ostream* os) {
    *os << c.name;
}

// Runs the same check once for each file in the list below.
class TextsBuildFailure : public ::testing::TestWithParam<BuildCase> {};

TEST_P(TextsBuildFailure, NamesTheLineAndTheRule) {
    const BuildCase& c = GetParam();
    Texts::Table table;
    const auto error = Texts::Build(c.file, table);
    if (c.line == 0) {
        EXPECT_FALSE(error) << error->rule;
        // Success has to leave something in the table, so a build that did nothing does not pass.
        EXPECT_FALSE(table.empty());
        return;
    }
    // Stops here when there is no error, since the lines below dereference it.
    ASSERT_TRUE(error);
    EXPECT_EQ(error->line, c.line);
    EXPECT_NE(error->rule.find(c.rule), std::string::npos) << error->rule;
    // A failed build leaves no partial table, even when the lines before the broken one were good.
    EXPECT_TRUE(table.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Files, TextsBuildFailure,
    ::testing::Values(
        BuildCase{"OnlyHeader", "Code,EN,ES", 1, "no data line"},
        BuildCase{"HeaderAndLineBreak", "Code,EN,ES\r\n", 1, "no data line"},
        BuildCase{"OnlySkippedLines", "Code,EN\n\n,a\n", 1, "no data line"},
        BuildCase{"UnknownLanguage", "Code,EN,XX\na,A,B", 1, "\"XX\" is not a language code"},
        BuildCase{"LowerCaseLanguage", "Code,en\na,A", 1, "\"en\" is not a language code"},
        BuildCase{"QuotedLanguage", "Code,\"EN\"\na,A", 1, "\"\"EN\"\" is not a language code"},
        BuildCase{"SpacedLanguage", "Code, EN\na,A", 1, "\" EN\" is not a language code"},
        BuildCase{"NoCodeColumn", "Key,EN\na,A", 1, "header has no \"Code\" cell"},
        BuildCase{"ByteOrderMark",
                  "\xEF\xBB\xBF"
                  "Code,EN\na,A",
                  1, "byte-order mark"},
        BuildCase{"ShortLine", "Code,EN,ES\na,A,B\n\nb,B\n", 4, "no cell for the \"ES\" column"},
        BuildCase{"NumericCode", "Code,EN\n12,Twelve", 2, "code reads as a number (12)"},
        BuildCase{"IntegerText", "Code,EN,ES\nn,x, 12 ", 2,
                  "ES text of code \"n\" reads as a number (12)"},
        BuildCase{"DecimalText", "Code,EN\nn,-1.5e3", 2, "reads as a number (-1500)"},
        BuildCase{"ThousandsText", "Code,EN\nn,\"1,000\"", 2, "reads as a number (1000)"},
        BuildCase{"DuplicateCode", "Code,EN\n\na,A\na,B", 4,
                  "\"a\" appears twice (first on line 3)"},
        // A quote left open is told at its line, before what it leads to: the first line
        // then reaches no language, a later one lacks a cell or takes a comma into its code.
        BuildCase{"UnclosedQuoteOnTheFirstLine", "Code,EN\na,\"Hi\nb,B", 2,
                  "a double quote is never closed"},
        BuildCase{"UnclosedQuoteLater", "Code,EN,ES\na,A,B\nb,\"Hi there,Hola\n", 3,
                  "a double quote is never closed"},
        BuildCase{"UnclosedQuoteMovingACommaIntoTheCode", "Code,EN\na,A\nb,\"Hi, there\n", 3,
                  "a double quote is never closed"},
        BuildCase{"UnclosedQuoteAfterAHeaderFault", "Code,XX\na\"b,A", 1,
                  "\"XX\" is not a language code"},
        BuildCase{"QuotesThatPairUp", "Code,EN\na,\"x\"\"y\"\nb,say \"hi\" now", 0, ""},
        BuildCase{"CodesDifferInCase", "Code,EN\na,A\nA,B", 0, ""},
        BuildCase{"FirstLineReachesOnlyEN", "Code,EN,ES\na,A\nb,B,Bb", 0, ""},
        BuildCase{"CellsBeyondHeader", "Code,EN\na,A,extra", 0, ""},
        BuildCase{"TextsThatLookAlmostNumeric", "Code,EN\na,1e\nb,\",5\"\nc,0x10\nd,NaN", 0, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The first data line has two cells and so never gets to ES. That language is left out of the
// table, and Bb on the next line is ignored. Had the first line reached ES, a later line without
// that cell would be an error, as in the ShortLine case.
TEST(TextsBuild, TheLanguagesAreThoseTheFirstLineReaches) {
    const Texts texts("Code,EN,ES\na,A\nb,B,Bb\n");
    EXPECT_EQ(texts.texts_.count(L::ES), 0u);
    EXPECT_EQ(texts.GetText(L::EN, "b"), "B");
    EXPECT_EQ(texts.GetText(L::ES, "b"), "b Key Not Found");
}

// Both columns write to the same language, so the later cell replaces the earlier one.
TEST(TextsBuild, ARepeatedLanguageKeepsItsLaterColumn) {
    const Texts texts("Code,EN,EN\na,first,second\n");
    EXPECT_EQ(texts.GetText(L::EN, "a"), "second");
}

TEST(TextsBuild, QuotesAndBackslashesAreReadAsTheFileWritesThem) {
    const Texts texts(
        "Code,EN\n"
        "comma,\"Hello, world\"\n"
        "doubled,\"\"Hi\"\"\n"
        "inner,say \"hi\" now\n"
        "slash,a\\b\n"
        ",skipped\n");
    EXPECT_EQ(texts.GetText(L::EN, "comma"), "Hello, world");
    EXPECT_EQ(texts.GetText(L::EN, "doubled"), "Hi");
    EXPECT_EQ(texts.GetText(L::EN, "inner"), "say \"hi\" now");
    EXPECT_EQ(texts.GetText(L::EN, "slash"), "ab");
    // Five data lines but four entries: the line with an empty first cell is skipped.
    EXPECT_EQ(texts.texts_.at(L::EN).size(), 4u);
}

// An unknown code or language gives the code itself plus a suffix, and an empty text gives a fixed
// word, so a gap shows on screen. Line-break tags are replaced in the code of a placeholder as
// well. Only the exact lower-case <br> counts: "<br<br>>" becomes "<br", a line break and ">",
// while "<BR>" stays.
TEST(TextsLookup, FallsBackToVisiblePlaceholders) {
    // The two commas after "empty" give the first data line a cell for each language, though both
    // are empty; without them ES would not be in the table.
    const Texts texts("Code,EN,ES\nempty,,\nbreak,one<br>two,uno<br><br>dos\nkeep,<b>x</b>,y\n");
    struct Case {
        L language;
        std::string code;
        std::string text;
    };
    const std::vector<Case> cases = {
        {L::EN, "missing", "missing Key Not Found"},
        {L::EN, "Break", "Break Key Not Found"},
        {L::EN, "", " Key Not Found"},
        {L::EN, "a<br>b", "a\r\nb Key Not Found"},
        {L::EN, "<br>a<br>", "\r\na\r\n Key Not Found"},
        {L::EN, "<<br>br>", "<\r\nbr> Key Not Found"},
        {L::EN, "<br<br>>", "<br\r\n> Key Not Found"},
        {L::EN, "<BR><br", "<BR><br Key Not Found"},
        {L::EN, "empty", "NoTextFound"},
        {L::EN, "break", "one\r\ntwo"},
        {L::ES, "break", "uno\r\n\r\ndos"},
        {L::EN, "keep", "<b>x</b>"},
        {L::FR, "break", "break Key Not Found"},
    };
    for (const auto& c : cases) EXPECT_EQ(texts.GetText(c.language, c.code), c.text) << c.code;
    // The stored text keeps its tag; the line break is put in at lookup.
    EXPECT_EQ(texts.texts_.at(L::EN).at("break"), "one<br>two");
}

TEST(TextsLog, ASoundFileWritesOnlyItsPlainLine) {
    vx::Log::Capture log;
    // The second argument is the name that error lines give the file. The capture above must
    // already be open, as the constructor logs.
    const Texts texts("Code,EN\na,A\n", "Texts");
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, vx::LogLevel::Normal);
    EXPECT_EQ(log.lines()[0].text, "hola");
}

TEST(TextsLog, ABrokenFileLogsOneErrorAndLeavesAnEmptyTable) {
    vx::Log::Capture log;
    const Texts texts("Code,EN\na,A\nb,12\n", "Texts");
    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_EQ(log.lines()[0].text, "hola");
    EXPECT_EQ(log.lines()[1].level, vx::LogLevel::Error);
    EXPECT_EQ(log.lines()[1].text,
              "texts file Texts, line 3: the EN text of code \"b\" reads as a number (12)");
    EXPECT_TRUE(texts.texts_.empty());
    EXPECT_EQ(texts.GetText(L::EN, "a"), "a Key Not Found");
    EXPECT_EQ(texts.GetText(L::ES, "a"), "a Key Not Found");
}

// An empty text lacks the "Code" cell as well, but the missing data line is what gets reported.
TEST(TextsLog, AnEmptyResourceIsABrokenFile) {
    vx::Log::Capture log;
    const Texts texts("", "Texts.csv");
    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_EQ(log.lines()[1].level, vx::LogLevel::Error);
    EXPECT_NE(log.lines()[1].text.find("Texts.csv, line 1: no data line"), std::string::npos);
}

// The name is matched by part and with its case: "Portuguese (Brazil)" still gives PT, "spanish"
// does not give ES, and where two names occur ES wins over FR. German, Russian and Indonesian have
// codes in the table but still start in English.
TEST(SystemLanguage, OnlyFourLanguagesAreChosenFromTheDevice) {
    const std::pair<const char*, L> cases[] = {
        {"Spanish", L::ES},
        {"French", L::FR},
        {"Portuguese", L::PT},
        {"Italian", L::IT},
        {"English", L::EN},
        {"German", L::EN},
        {"Russian", L::EN},
        {"Indonesian", L::EN},
        {"", L::EN},
        {"spanish", L::EN},
        {"Portuguese (Brazil)", L::PT},
        {"SpanishFrench", L::ES},
    };
    for (const auto& [name, language] : cases)
        EXPECT_EQ(Texts::GetSystemLanguage(name), language) << name;
}

TEST(SystemLanguage, FollowsTheDeviceLocale) {
    const std::pair<const char*, L> cases[] = {
        {"pt_BR.UTF-8", L::PT}, {"es-ES", L::ES}, {"fr_CA", L::FR}, {"it_IT", L::IT},
        {"de_DE.UTF-8", L::EN}, {"ru_RU", L::EN}, {"id_ID", L::EN}, {"C", L::EN},
    };
    for (const auto& [locale, language] : cases) {
        vx::Device::SetLocale(locale);
        // Without an argument the name comes from the device, so the locale has to be set first.
        // Both "es-ES" and "fr_CA" forms are understood.
        EXPECT_EQ(Texts::GetSystemLanguage(), language) << locale;
    }
    // The locale is shared by the whole process; left at the last case, it would carry over into
    // later tests.
    vx::Device::SetLocale("en_US.UTF-8");
}

}  // namespace
}  // namespace vorlix::Texts
