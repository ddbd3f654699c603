// Reading a large texts file, about 5 MB in each of several shapes, and one lookup of a long
// text full of "<br>". The ms_per_MB counter is the figure to watch: reading should stay well
// under 100 ms per MB whatever the file's shape.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "texts/texts.h"

namespace {

using vorlix::Texts::Texts;

constexpr size_t kFileBytes = 5 << 20;
const char* const kLanguages = "Code,EN,ES,FR,PT,RU,DE,IT,ID";

enum Shape { kManyRows, kManyColumns, kLongCells, kQuotes, kBreaks, kShapes };
const char* const kShapeNames[kShapes] = {"many_rows", "many_columns", "long_cells", "quotes",
                                          "breaks"};

std::string Numbered(const char* prefix, int n) {
    std::string out = prefix;
    out += std::to_string(n);
    return out;
}

// Appends data lines made by `cell(row, column)` until the text holds `bytes`.
template <typename Cell>
void AppendRows(std::string& text, size_t bytes, int columns, Cell cell) {
    for (int row = 0; text.size() < bytes; ++row) {
        text += Numbered("code_", row);
        for (int c = 1; c < columns; ++c) {
            text += ',';
            text += cell(row, c);
        }
        text += "\r\n";
    }
}

std::string Words(size_t length, int seed) {
    static const char* const kWords[] = {"drop", "the", "piece", "into", "a",     "column",
                                         "four", "in",  "line",  "wins", "bomba", "martillo"};
    std::string out;
    for (int i = seed; out.size() < length; ++i) {
        out += kWords[size_t(i) % std::size(kWords)];
        out += ' ';
    }
    return out;
}

std::string TextsFile(Shape shape, size_t bytes) {
    std::string text;
    text.reserve(bytes + 4096);
    switch (shape) {
        case kManyRows:  // many short texts, the shipped file's shape grown large
            text = std::string(kLanguages) + "\n";
            AppendRows(text, bytes, 9, [](int row, int c) { return Words(12, row + c); });
            break;
        case kManyColumns: {  // a header of 40,000 distinct names
            text = "Code";
            for (int c = 1; c < 40000; ++c) text += Numbered(",column_", c);
            text += "\n";
            AppendRows(text, bytes, 40000, [](int, int c) { return Numbered("t", c % 97); });
            break;
        }
        case kLongCells:  // cells of 100 KB
            text = std::string(kLanguages) + "\n";
            AppendRows(text, bytes, 9, [](int row, int c) { return Words(100000, row * 9 + c); });
            break;
        case kQuotes:  // quoted cells with commas, inner quotes and backslashes
            text = std::string(kLanguages) + "\n";
            AppendRows(text, bytes, 9, [](int row, int c) {
                std::string cell = "\"\"Say \"hi\", then \\wait\\, ";
                cell += Words(20, row + c);
                cell += ", ok\"\"";
                return cell;
            });
            break;
        case kBreaks:  // texts of many lines
            text = std::string(kLanguages) + "\n";
            AppendRows(text, bytes, 9, [](int row, int c) {
                std::string cell;
                for (int i = 0; i < 8; ++i) cell += Words(6, row + c + i) + "<br>";
                return cell;
            });
            break;
        case kShapes:
            break;
    }
    return text;
}

using Clock = std::chrono::steady_clock;

// Bytes per second, and the milliseconds per megabyte that the loop since `start` took.
void SetPerMegabyte(benchmark::State& state, size_t bytes, Clock::time_point start) {
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    const double megabytes = double(bytes) / double(1 << 20);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
    state.counters["MB"] = megabytes;
    state.counters["ms_per_MB"] = ms / (megabytes * double(state.iterations()));
}

void BM_ReadTextsFile(benchmark::State& state) {
    const Shape shape = Shape(state.range(0));
    const std::string file = TextsFile(shape, kFileBytes);
    state.SetLabel(kShapeNames[shape]);
    const Clock::time_point start = Clock::now();
    for (auto _ : state) {
        Texts::Table table;
        benchmark::DoNotOptimize(Texts::Build(file, table));
        benchmark::DoNotOptimize(table);
    }
    SetPerMegabyte(state, file.size(), start);
}
BENCHMARK(BM_ReadTextsFile)
    ->DenseRange(0, kShapes - 1)
    ->ArgName("shape")
    ->Unit(benchmark::kMillisecond);

void BM_LookUpALongTextOfBreaks(benchmark::State& state) {
    std::string text;
    for (int i = 0; text.size() < kFileBytes; ++i) text += i % 4 == 0 ? "line<br>" : "<br>";
    Texts texts;
    texts.texts_[vorlix::Texts::LanguageCode::EN].emplace("long", text);
    const Clock::time_point start = Clock::now();
    for (auto _ : state)
        benchmark::DoNotOptimize(texts.GetText(vorlix::Texts::LanguageCode::EN, "long"));
    SetPerMegabyte(state, text.size(), start);
}
BENCHMARK(BM_LookUpALongTextOfBreaks)->Unit(benchmark::kMillisecond);

}  // namespace
