#pragma once
// The art files' pictures on their way to textures, with nothing of SDL in them: the SVG
// root stretched to the size drawn, the bands of rows a big picture is rasterised in, and the
// rasterised pixels put in the textures' order, stretched to size and stacked. The sprite
// cache runs these on its worker threads, which leave SDL's own state (its shared pixel
// formats above all) to the main thread; a fuzz target runs them on any file.
//
// A Picture is 32-bit words, one per pixel, row after row from the top, each 0xAARRGGBB
// (SDL_PIXELFORMAT_ARGB8888, the order every texture is uploaded in).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vx::sdl::art {

// Whether a file's text can be an SVG picture at all: it holds an <svg element.
bool LooksLikeSvg(std::string_view text);

// The SVG with its root sized `w` × `h` and its picture stretched to fill that exactly;
// with `rows`, only the band of the picture from row `top` that high (empty when the
// picture's coordinates cannot be read). Unchanged when the root cannot be read.
std::string Stretched(const std::string& svg, int w, int h, int top = 0, int rows = 0);

// A picture of more pixels than this is rasterised in bands, on several threads.
inline constexpr std::size_t kBandPixels = 65536;

struct Rows {
    int top = 0, rows = 0;
};
// The bands of a `w` × `h` raster, top to bottom, together exactly its rows: one for each
// whole `bandPixels` pixels it holds (at least one), none thinner than 32 rows.
std::vector<Rows> Bands(int w, int h, std::size_t bandPixels = kBandPixels);

struct Picture {
    int w = 0, h = 0;
    std::vector<std::uint32_t> argb;  // w × h
    bool opaque = false;              // every pixel's alpha is 0xFF
};

// How a raster's 32-bit pixels lie in memory.
enum class Layout {
    RgbaBytes,  // bytes R, G, B, A (SDL_PIXELFORMAT_RGBA32: what SDL_image rasterises SVG in)
    ArgbWords,  // native words 0xAARRGGBB (SDL_PIXELFORMAT_ARGB8888)
};
// The `w` × `h` pixels at `data`, `pitch` bytes from one row to the next.
Picture FromPixels(const void* data, int w, int h, int pitch, Layout layout);

// `p` stretched to `w` × `h`, each channel interpolated linearly between the nearest pixels:
// for art whose own size the rasteriser would not stretch to the size asked exactly.
Picture Resized(const Picture& p, int w, int h);

// Bands of one width stacked top to bottom into one picture (empty when their widths differ).
Picture Stacked(const std::vector<Picture>& bands);

// Every pixel of `p` the same (false for an empty picture).
bool Uniform(const Picture& p);

}  // namespace vx::sdl::art
