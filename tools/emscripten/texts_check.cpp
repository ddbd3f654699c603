// Built with the browser toolchain by tools/emscripten/checks.cmake: the texts file's numbers
// must read and print as on the desktop where the standard library has no floating-point
// from_chars and to_chars (the reader then falls back on strtof and printf).
#include <cstdio>
#include <limits>
#include <string>
#include <variant>

#include "texts/csv_reader.h"
#include "texts/texts.h"

using vorlix::CSVReader;

int main() {
    int failures = 0;
    struct Cell {
        const char* text;
        CSVReader::Value value;
    };
    const float inf = std::numeric_limits<float>::infinity();
    const Cell cells[] = {
        {"1.5", 1.5f},
        {".5", 0.5f},
        {"5.", 5.0f},
        {"-2.5e3", -2500.0f},
        {"1E-2", 0.01f},
        {"1,000.25", 1000.25f},
        {" 3.25 ", 3.25f},
        {"2147483648", 2147483648.0f},
        {"1e60", inf},
        {"-1e60", -inf},
        {"1e-60", 0.0f},
        {"0x10", std::string("0x10")},
        {"inf", std::string("inf")},
        {"1e", std::string("1e")},
        {"1.2.3", std::string("1.2.3")},
    };
    for (const auto& c : cells) {
        if (CSVReader::ToValue(c.text) != c.value) {
            std::printf("cell '%s' did not read as on the desktop\n", c.text);
            ++failures;
        }
    }
    struct Printed {
        const char* cell;
        const char* shown;  // as the error message shows the number
    };
    const Printed printed[] = {{"-1.5e3", "-1500"},
                               {"0.1", "0.1"},
                               {"1e60", "inf"},
                               {"0.00001", "1e-05"},
                               {"2147483648", "2147483648"},
                               {"123456792", "123456792"},
                               {"1e10", "1e+10"},
                               {"-0.000123", "-0.000123"},
                               {"1e-40", "1e-40"},
                               {"3.4028234e38", "3.4028235e+38"},
                               {"0.3333333", "0.3333333"}};
    for (const auto& p : printed) {
        vorlix::Texts::Texts::Table table;
        const auto error = vorlix::Texts::Texts::Build(std::string("Code,EN\nn,") + p.cell, table);
        const std::string expected = "reads as a number (" + std::string(p.shown) + ")";
        if (!error || error->rule.find(expected) == std::string::npos) {
            std::printf("number '%s' was shown as: %s\n", p.cell,
                        error ? error->rule.c_str() : "-");
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
