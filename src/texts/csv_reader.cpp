#include "texts/csv_reader.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <unordered_map>

namespace vorlix {
namespace {

// The white space that number parsing accepts around a number: tab, LF, VT, FF, CR, space.
bool IsSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

std::string_view TrimSpace(std::string_view s) {
    while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
    return s;
}

// For a plain decimal that lies outside the float range: whether it is too large (rather
// than too small), from where its first significant digit stands once the exponent is applied.
bool IsHuge(std::string_view plain) {
    const size_t e = plain.find('e');
    long long exponent = 0;
    if (e != std::string_view::npos) {
        size_t j = e + 1;
        const bool negative = plain[j] == '-';
        if (plain[j] == '-' || plain[j] == '+') ++j;
        for (; j < plain.size(); ++j)
            exponent = std::min(exponent * 10 + (plain[j] - '0'), 1LL << 40);
        if (negative) exponent = -exponent;
    }
    const std::string_view mantissa = plain.substr(0, e);
    const size_t point = std::min(mantissa.find('.'), mantissa.size());
    const size_t firstSignificant = mantissa.find_first_of("123456789");
    const long long order = firstSignificant < point ? (long long)(point - firstSignificant)
                                                     : -(long long)(firstSignificant - point - 1);
    return order + exponent > 0;
}

}  // namespace

const CSVReader::Value* CSVReader::Row::Find(std::string_view name) const {
    for (const auto& [key, value] : values)
        if (key == name) return &value;
    return nullptr;
}

void CSVReader::Row::Set(const std::string& name, Value value) {
    for (auto& [key, old] : values) {
        if (key == name) {
            old = std::move(value);
            return;
        }
    }
    values.emplace_back(name, std::move(value));
}

std::vector<std::string_view> CSVReader::SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        size_t len = 0;
        if (c == '\r' || c == '\n') {
            const char pair = c == '\r' ? '\n' : '\r';
            len = (i + 1 < text.size() && text[i + 1] == pair) ? 2 : 1;
        }
        if (len == 0) {
            ++i;
            continue;
        }
        lines.push_back(text.substr(start, i - start));
        i += len;
        start = i;
    }
    lines.push_back(text.substr(start));
    return lines;
}

std::vector<std::string_view> CSVReader::SplitCells(std::string_view line) {
    // A comma separates when the quotes after it on the line are even in number.
    size_t quotesAfter = 0;
    for (char c : line)
        if (c == '"') ++quotesAfter;
    std::vector<std::string_view> cells;
    size_t start = 0;
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '"') {
            --quotesAfter;
        } else if (line[i] == ',' && quotesAfter % 2 == 0) {
            cells.push_back(line.substr(start, i - start));
            start = i + 1;
        }
    }
    cells.push_back(line.substr(start));
    return cells;
}

std::string CSVReader::CleanCell(std::string_view cell) {
    const size_t first = cell.find_first_not_of(TRIM_CHARS);
    if (first == std::string_view::npos) return {};
    cell = cell.substr(first, cell.find_last_not_of(TRIM_CHARS) - first + 1);
    std::string out;
    out.reserve(cell.size());
    for (char c : cell)
        if (c != '\\') out.push_back(c);
    return out;
}

bool CSVReader::ParseInt32(std::string_view text, std::int32_t& out) {
    std::string_view s = TrimSpace(text);
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    if (s.empty()) return false;
    // The magnitude may reach 2^31 for the most negative value.
    const std::int64_t limit = std::int64_t(std::numeric_limits<std::int32_t>::max()) + 1;
    std::int64_t magnitude = 0;
    for (char c : s) {
        if (!IsDigit(c)) return false;
        magnitude = magnitude * 10 + (c - '0');
        if (magnitude > limit) return false;
    }
    if (!negative && magnitude == limit) return false;
    out = std::int32_t(negative ? -magnitude : magnitude);
    return true;
}

bool CSVReader::ParseFloat(std::string_view text, float& out) {
    std::string_view s = TrimSpace(text);
    // The number is copied without its thousands separators and its plus sign, the form that
    // from_chars reads.
    std::string plain;
    plain.reserve(s.size());
    size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        if (s[i] == '-') plain.push_back('-');
        ++i;
    }
    bool digits = false;
    for (; i < s.size(); ++i) {
        if (IsDigit(s[i])) {
            plain.push_back(s[i]);
            digits = true;
        } else if (s[i] == ',' && digits) {
            continue;  // thousands separator: only after a digit of the whole part
        } else {
            break;
        }
    }
    if (i < s.size() && s[i] == '.') {
        plain.push_back('.');
        for (++i; i < s.size() && IsDigit(s[i]); ++i) {
            plain.push_back(s[i]);
            digits = true;
        }
    }
    if (!digits) return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        size_t j = i + 1;
        std::string exponent = "e";
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) exponent.push_back(s[j++]);
        const size_t expDigits = j;
        while (j < s.size() && IsDigit(s[j])) exponent.push_back(s[j++]);
        if (j == expDigits) return false;
        plain += exponent;
        i = j;
    }
    if (i != s.size()) return false;
    float value = 0.0f;
#if defined(__cpp_lib_to_chars)
    const auto [end, ec] = std::from_chars(plain.data(), plain.data() + plain.size(), value,
                                           std::chars_format::general);
#else
    // A standard library without floating-point from_chars (the browser build's): strtof, on
    // text that is already known to be a plain decimal number, in the "C" locale the game
    // never leaves.
    errno = 0;
    char* stop = nullptr;
    value = std::strtof(plain.c_str(), &stop);
    const char* end = stop;
    // ERANGE also comes with a number too small for full precision, which still reads.
    const bool beyond = errno == ERANGE && (value == 0.0f || std::isinf(value));
    const std::errc ec = beyond ? std::errc::result_out_of_range : std::errc();
#endif
    if (ec == std::errc::result_out_of_range) {
        // Beyond the float range the reading saturates rather than failing.
        const bool negative = plain.front() == '-';
        const float huge = std::numeric_limits<float>::infinity();
        value = IsHuge(plain) ? (negative ? -huge : huge) : (negative ? -0.0f : 0.0f);
    } else if (ec != std::errc() || end != plain.data() + plain.size()) {
        return false;
    }
    out = value;
    return true;
}

CSVReader::Value CSVReader::ToValue(std::string value) {
    std::int32_t n = 0;
    if (ParseInt32(value, n)) return n;
    float f = 0.0f;
    if (ParseFloat(value, f)) return f;
    return value;
}

std::vector<CSVReader::Row> CSVReader::Read(std::string_view text) {
    const std::vector<std::string_view> lines = SplitLines(text);
    std::vector<Row> rows;
    if (lines.size() < 2) return rows;
    const std::vector<std::string_view> header = SplitCells(lines[0]);
    // Each header cell's place in a row, found once: a name that occurs again shares the place
    // of its first occurrence. The places that the first n cells reach are the first
    // `placesWithin[n]`, so a short line fills a prefix of them.
    std::vector<std::string> names;
    std::vector<size_t> place(header.size());
    std::vector<size_t> placesWithin(header.size() + 1, 0);
    std::unordered_map<std::string_view, size_t> seen;
    seen.reserve(header.size());
    for (size_t i = 0; i < header.size(); ++i) {
        const auto [it, fresh] = seen.try_emplace(header[i], names.size());
        if (fresh) names.emplace_back(header[i]);
        place[i] = it->second;
        placesWithin[i + 1] = names.size();
    }
    for (size_t l = 1; l < lines.size(); ++l) {
        const std::vector<std::string_view> cells = SplitCells(lines[l]);
        if (cells.empty() || cells[0].empty()) continue;
        Row row;
        row.line = int(l) + 1;
        row.unclosedQuote = std::count(lines[l].begin(), lines[l].end(), '"') % 2 == 1;
        const size_t n = std::min(header.size(), cells.size());
        row.values.reserve(placesWithin[n]);
        for (size_t p = 0; p < placesWithin[n]; ++p) row.values.emplace_back(names[p], Value());
        for (size_t i = 0; i < n; ++i) row.values[place[i]].second = ToValue(CleanCell(cells[i]));
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace vorlix
