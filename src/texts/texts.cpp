#include "texts/texts.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <variant>

#include "core/log.h"
#include "engine/device.h"
#include "texts/csv_reader.h"

namespace vorlix::Texts {
namespace {

// The order must follow the values of LanguageCode: LanguageName indexes this array by enumerator,
// and ParseLanguageCode casts a position back to one.
constexpr std::array<std::string_view, 8> kNames = {"EN", "ES", "FR", "PT", "RU", "DE", "IT", "ID"};
constexpr std::string_view kCodeColumn = "Code";

std::string Quoted(std::string_view s) {
    std::string out;
    out.reserve(s.size() + 2);
    out.push_back('"');
    out.append(s);
    out.push_back('"');
    return out;
}

#if !defined(__cpp_lib_to_chars)
// A standard library without floating-point to_chars (the browser build's): the shortest
// digits that read back as the same number, written fixed (a whole number with all its
// digits) or scientific, whichever is shorter (fixed on a tie), as to_chars writes them.
std::string Shortest(float f) {
    if (std::isnan(f)) return std::signbit(f) ? "-nan" : "nan";
    if (std::isinf(f)) return f < 0 ? "-inf" : "inf";
    char buffer[64];  // the largest float written whole has 39 digits
    // Tries one significant digit, then two, up to nine, and stops at the first text that reads
    // back as the same float. Nine digits are enough for every finite float, so the loop ends
    // there without needing the comparison.
    for (int decimals = 0;; ++decimals) {
        std::snprintf(buffer, sizeof buffer, "%.*e", decimals, double(f));
        if (decimals >= 8 || std::strtof(buffer, nullptr) == f) break;
    }
    // For 1.5f this is "1.5e+00": the digits become "15" and the exponent 0, which gives "1.5"
    // below.
    const std::string scientific = buffer;  // [-]d[.ddd]e(+|-)XX
    const bool negative = scientific[0] == '-';
    const size_t e = scientific.find('e');
    std::string digits;
    for (size_t i = negative ? 1 : 0; i < e; ++i)
        if (scientific[i] != '.') digits += scientific[i];
    const int exponent = std::atoi(scientific.c_str() + e + 1);
    std::string fixed;
    // No digit falls behind the point. The number is printed again in full rather than padded with
    // zeros, since a large float's exact digits can differ from its shortest ones.
    if (exponent >= 0 && size_t(exponent) + 1 >= digits.size()) {
        std::snprintf(buffer, sizeof buffer, "%.0f", double(std::fabs(f)));  // a whole number
        fixed = buffer;
    } else if (exponent >= 0) {
        fixed = digits.substr(0, size_t(exponent) + 1) + "." + digits.substr(size_t(exponent) + 1);
    } else {
        // For 0.05f the digits are "5" and the exponent -2, so one zero goes in between: "0.05".
        fixed = "0." + std::string(size_t(-exponent - 1), '0') + digits;
    }
    if (negative) fixed = "-" + fixed;
    // 1000 stays "1000" (4 characters against 5 for "1e+03"), while 100000 becomes "1e+05" (5
    // against 6).
    return fixed.size() <= scientific.size() ? fixed : scientific;
}
#endif

// A number as the reader stored it, for error messages.
std::string NumberText(const CSVReader::Value& value) {
    if (const auto* n = std::get_if<std::int32_t>(&value)) return std::to_string(*n);
    // Throws if the value holds text, so callers come here only after finding that it does not.
    const float f = std::get<float>(value);
#if defined(__cpp_lib_to_chars)
    char buffer[32];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, f);
    // to_chars writes no terminating zero; the end has to come from r.ptr.
    return std::string(buffer, r.ptr);
#else
    return Shortest(f);
#endif
}

// The rule broken by a data line that lacks the cell of column `name`.
BuildError MissingCell(std::string_view resource, const CSVReader::Row& row,
                       std::string_view name) {
    // The reader's rows keep no cell counts, so the text is split again. A row exists at this
    // point, hence lines[0] and the row's own line do too.
    const std::vector<std::string_view> lines = CSVReader::SplitLines(resource);
    const std::vector<std::string_view> header = CSVReader::SplitCells(lines[0]);
    bool inHeader = false;
    for (auto cell : header) inHeader = inHeader || cell == name;
    if (!inHeader) {
        std::string rule = "the header has no " + Quoted(name) + " cell (its first cell is " +
                           Quoted(header[0]) + ")";
        // Header cells are taken as they stand, so these three bytes stay part of the first name
        // and keep it from equalling "Code".
        if (header[0].substr(0, 3) == "\xEF\xBB\xBF")
            rule += "; the file begins with a byte-order mark";
        return {1, rule};
    }
    const size_t cells = CSVReader::SplitCells(lines[size_t(row.line) - 1]).size();
    return {row.line, "the line has no cell for the " + Quoted(name) + " column (it has " +
                          std::to_string(cells) + " cells, the header " +
                          std::to_string(header.size()) + ")"};
}

}  // namespace

std::string_view LanguageName(LanguageCode language) {
    return kNames[size_t(language)];
}

std::optional<LanguageCode> ParseLanguageCode(std::string_view name) {
    for (size_t i = 0; i < kNames.size(); ++i)
        if (kNames[i] == name) return LanguageCode(i);
    return std::nullopt;
}

std::string BuildError::Describe(std::string_view fileName) const {
    return "texts file " + std::string(fileName) + ", line " + std::to_string(line) + ": " + rule;
}

Texts::Texts(std::string_view resource, std::string_view fileName) {
    vx::Log::Line("hola");
    if (auto error = Build(resource, texts_)) vx::Log::Error(error->Describe(fileName));
}

std::optional<BuildError> Texts::Build(std::string_view resource, Table& table) {
    // Cleared before any check, so each error return below leaves the caller with an empty table.
    table.clear();
    const std::vector<CSVReader::Row> rows = CSVReader::Read(resource);
    if (rows.empty())
        return BuildError{1, "no data line: the header must be followed by a line with a code"};

    Table built;
    const auto& columns = rows[0].values;  // the first names the code column and is skipped
    // A quote left open moves the cells of its line, so it is told before anything that the
    // misreading leads to (a missing cell, no language at all).
    const auto unclosed = [](const CSVReader::Row& row) {
        return BuildError{row.line,
                          "a double quote is never closed (the line holds an odd number of "
                          "them, so its commas do not separate the cells meant)"};
    };
    // With a single column the loop below does not run, and neither does its own check for an open
    // quote.
    if (columns.size() < 2)
        for (const CSVReader::Row& row : rows)
            if (row.unclosedQuote) return unclosed(row);
    for (size_t c = 1; c < columns.size(); ++c) {
        const std::string& column = columns[c].first;
        const std::optional<LanguageCode> language = ParseLanguageCode(column);
        if (!language)
            return BuildError{1, "the header cell " + Quoted(column) +
                                     " is not a language code (EN, ES, FR, PT, RU, DE, IT, ID)"};
        TextMap texts;
        // Starts afresh for each language, because the same rows are walked once per column and
        // would otherwise all count as repeats.
        std::unordered_map<std::string, int> firstLine;
        for (const CSVReader::Row& row : rows) {
            if (row.unclosedQuote) return unclosed(row);
            const CSVReader::Value* code = row.Find(kCodeColumn);
            if (!code) return MissingCell(resource, row, kCodeColumn);
            // The reader stores a code such as 007 as the integer 7, which has lost its spelling
            // and cannot serve as a key, so it is refused.
            const auto* key = std::get_if<std::string>(code);
            if (!key)
                return BuildError{row.line,
                                  "the code reads as a number (" + NumberText(*code) + ")"};
            const CSVReader::Value* text = row.Find(column);
            if (!text) return MissingCell(resource, row, column);
            // Quoting does not help here: the reader strips the quotes before it tries the number
            // readings, so "12" in quotes still arrives as an integer and is refused.
            const auto* value = std::get_if<std::string>(text);
            if (!value)
                return BuildError{row.line, "the " + column + " text of code " + Quoted(*key) +
                                                " reads as a number (" + NumberText(*text) + ")"};
            if (const auto seen = firstLine.find(*key); seen != firstLine.end())
                return BuildError{row.line, "the code " + Quoted(*key) +
                                                " appears twice (first on line " +
                                                std::to_string(seen->second) + ")"};
            firstLine.emplace(*key, row.line);
            texts.emplace(*key, *value);
        }
        if (built.count(*language))
            return BuildError{1, "the language " + column + " has two columns"};
        built.emplace(*language, std::move(texts));
    }
    // Handed over only when all columns have passed. A header with no language column also gets
    // here, with an empty table and no error; GameTextsContainer::BuildTable checks for that.
    table = std::move(built);
    return std::nullopt;
}

std::string Texts::GetText(LanguageCode language, std::string_view textCode) const {
    // A language without a column reads as one without any code.
    const std::string* stored = nullptr;
    if (const auto table = texts_.find(language); table != texts_.end()) {
        // CodeHash and std::equal_to<> are both transparent, so the string_view is looked up
        // without building a std::string.
        if (const auto found = table->second.find(textCode); found != table->second.end())
            stored = &found->second;
    }
    std::string text = stored ? *stored : std::string(textCode) + " Key Not Found";
    if (text.empty()) text = "NoTextFound";
    // Every "<br>" becomes CR LF, in one pass over the text.
    constexpr std::string_view kBreak = "<br>";
    size_t at = text.find(kBreak);
    if (at == std::string::npos) return text;
    std::string out;
    out.reserve(text.size());
    size_t from = 0;
    // For "a<br>b" the first find gives 1: "a" and the break are appended, from becomes 5, and the
    // append after the loop adds "b". The search runs over the source text, so inserted breaks are
    // not scanned again.
    for (; at != std::string::npos; from = at + kBreak.size(), at = text.find(kBreak, from)) {
        out.append(text, from, at - from);
        out.append("\r\n");
    }
    out.append(text, from);
    return out;
}

LanguageCode Texts::GetSystemLanguage() {
    return GetSystemLanguage(vx::Device::SystemLanguage());
}

LanguageCode Texts::GetSystemLanguage(std::string_view systemLanguageName) {
    const auto has = [&](std::string_view word) {
        return systemLanguageName.find(word) != std::string_view::npos;
    };
    // Matches a part of the name, case-sensitively: "Spanish (Mexico)" would give ES, "spanish"
    // EN. An empty name also ends at EN.
    if (has("Spanish")) return LanguageCode::ES;
    if (has("French")) return LanguageCode::FR;
    if (has("Portuguese")) return LanguageCode::PT;
    if (has("Italian")) return LanguageCode::IT;
    return LanguageCode::EN;
}

}  // namespace vorlix::Texts
