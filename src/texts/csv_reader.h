#pragma once
// A small CSV reader for the game's data files.
//
// The text is cut into lines at every CR LF, LF CR, LF or CR (tried in that order, so a pair is
// one break). Line 0 is the header; its cells name the columns and are taken as they stand.
// Every further line becomes a row unless it is empty or its first cell is empty. Cells are
// separated by the commas that have an even number of double quotes after them on the line,
// that is the commas outside quotes. A data cell loses its leading and trailing double quotes
// and every backslash, and is stored as a 32-bit integer, else a single-precision number, else
// as text.
//
//   Code,EN,ES                    header: names "Code", "EN", "ES"
//   hello,"Hi, you",Hola          row: Code = "hello", EN = "Hi, you", ES = "Hola"
//   ,ignored,ignored              skipped: the first cell is empty
//   n,12,1.5                      row: Code = "n", EN = 12 (integer), ES = 1.5f (number)
//
// The splitting is done by hand-written scanners that behave exactly as the two regular
// expressions below; the expressions are kept as the slow reference the scanners are tested
// against.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace vorlix {

class CSVReader {
  public:
    static constexpr std::string_view LINE_SPLIT_RE = R"re(\r\n|\n\r|\n|\r)re";
    static constexpr std::string_view SPLIT_RE = R"re(,(?=(?:[^"]*"[^"]*")*(?![^"]*")))re";
    static constexpr std::string_view TRIM_CHARS = "\"";

    using Value = std::variant<std::int32_t, float, std::string>;

    // One data line: values by column name, in header order. A name that the header holds
    // twice keeps its first place and the later column's value.
    struct Row {
        int line = 0;  // 1-based line of the text it came from
        // The line holds an odd number of double quotes: one is never closed, and the commas
        // before it were not taken as separators (a mistake of the file, told by the table).
        bool unclosedQuote = false;
        std::vector<std::pair<std::string, Value>> values;

        const Value* Find(std::string_view name) const;
        void Set(const std::string& name, Value value);
    };

    // The rows of a whole text, in order; empty when the text has fewer than two lines.
    static std::vector<Row> Read(std::string_view text);

    // The pieces between line breaks (LINE_SPLIT_RE). Always at least one piece.
    static std::vector<std::string_view> SplitLines(std::string_view text);
    // The pieces between separating commas (SPLIT_RE). Always at least one piece.
    static std::vector<std::string_view> SplitCells(std::string_view line);
    // A data cell without its surrounding quotes and without backslashes.
    static std::string CleanCell(std::string_view cell);
    // The stored value of a cleaned cell: integer, else number, else the text itself.
    static Value ToValue(std::string value);

    // Standard number readings: white space around, a leading sign; for decimals also a
    // decimal point, an exponent and thousands separators (commas before the point).
    static bool ParseInt32(std::string_view text, std::int32_t& out);
    static bool ParseFloat(std::string_view text, float& out);
};

}  // namespace vorlix
