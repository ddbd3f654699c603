#pragma once
// Lays text out in lines: colour runs, line breaks and word wrapping inside a width.
//
//   block's top-left (0, 0)
//   +-------------------------------+   <- wrap width
//   |  piece  piece piece           |   line 0: y = 0
//   |  piece                        |   line 1: y = lineHeight
//   +-------------------------------+
//
// A piece is the words of one run on one line; x and y are in pixels from the block's
// top-left, so the caller places the block and draws each piece where it says. No SDL here:
// the width of a text comes from the measure function.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ui.h"

namespace vx::sdl {

struct TextPiece {
    std::string text;
    size_t run = 0;  // index into the runs it came from
    float x = 0, y = 0, width = 0;
    int line = 0;
    friend bool operator==(const TextPiece&, const TextPiece&) = default;
};

struct TextBlock {
    std::vector<TextPiece> pieces;
    int lines = 0;
    float height = 0;  // lines × line height
};

using MeasureText = std::function<float(std::string_view)>;

// Breaks lines at run line breaks and at '\n', and wraps words that would pass `wrapWidth`
// (0 or less: no wrapping). A word wider than the whole width gets a line of its own.
// Spaces where a line wraps are dropped; pieces that are only spaces are not kept.
TextBlock LayOutText(const std::vector<TextRun>& runs, float wrapWidth, float lineHeight,
                     TextAlign align, const MeasureText& measure);

}  // namespace vx::sdl
