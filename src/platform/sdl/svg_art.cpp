/*
 * Rewrites an SVG's root so that it rasterises at the size drawn, and turns raster pixels into
 * pictures of 0xAARRGGBB words. A big picture goes through in pieces: Bands picks the rows,
 * Stretched writes an SVG for one band, FromPixels takes in its raster, and Stacked joins the
 * results in the order given. Resized corrects a raster of another size. The functions share no
 * state, and unusable input gives an empty result or, for a whole picture in Stretched, the text
 * unchanged.
 */
#include "platform/sdl/svg_art.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace vx::sdl::art {

bool LooksLikeSvg(std::string_view text) {
    return text.find("<svg") != std::string_view::npos;
}

std::string Stretched(const std::string& svg, int w, int h, int top, int rows) {
    // What cannot be read is left as it is, to be drawn whole; a band of it cannot be cut.
    const std::string unread = rows > 0 ? std::string() : svg;
    const size_t open = svg.find("<svg");
    // A '>' inside a quoted value ends the tag here too; that value's closing quote is then not
    // found below, and the SVG counts as unread.
    const size_t close = open == std::string::npos ? open : svg.find('>', open);
    if (close == std::string::npos) return unread;
    // The root's attributes: name="value" or name='value', kept as they are but for the size.
    const std::string tag = svg.substr(open + 4, close - open - 4);
    auto space = [&](size_t k) {
        return k < tag.size() && std::isspace(static_cast<unsigned char>(tag[k]));
    };
    if (!tag.empty() && !space(0) && tag != "/") return unread;  // <svgx> is another element
    std::string others, width, height, viewBox;
    size_t i = 0;
    while (true) {
        // Taken before the spaces are skipped, so an attribute copied into `others` brings along
        // the space that parts it from the one before.
        const size_t from = i;
        while (space(i)) ++i;
        if (i == tag.size()) break;
        // The slash is kept in `others`, which is written last before the '>', so a self-closed
        // root stays self-closed.
        if (tag[i] == '/' && i + 1 == tag.size()) {  // <svg ... />
            others += tag.substr(from);
            break;
        }
        // strchr also matches its string's terminator, so a NUL byte ends the name as well and the
        // tag is then refused for want of a '='.
        const size_t nameStart = i;
        while (i < tag.size() && !space(i) && std::strchr("=/<\"'", tag[i]) == nullptr) ++i;
        const std::string name = tag.substr(nameStart, i - nameStart);
        while (space(i)) ++i;
        if (name.empty() || i == tag.size() || tag[i] != '=') return unread;
        ++i;
        while (space(i)) ++i;
        const char quote = i < tag.size() ? tag[i] : '\0';
        const size_t end =
            quote == '"' || quote == '\'' ? tag.find(quote, i + 1) : std::string::npos;
        if (end == std::string::npos) return unread;  // not an attribute list this can read
        const std::string value = tag.substr(i + 1, end - i - 1);
        i = end + 1;
        if (i < tag.size() && !space(i) && tag[i] != '/') return unread;  // a="1"b="2"
        if (name == "width")
            width = value;
        else if (name == "height")
            height = value;
        else if (name == "viewBox")
            viewBox = value;
        else if (name != "preserveAspectRatio")
            others += tag.substr(from, i - from);
    }
    // The view box is written back between double quotes: one inside it would end it early
    // and hand what follows to the root as attributes of its own.
    if (viewBox.find('"') != std::string::npos) return unread;
    // strtof reads the leading number and ignores a unit: width="120px" height="80" gives "0 0
    // 120.000000 80.000000". The negated tests refuse a NaN along with zero and negative sizes.
    if (viewBox.empty()) {  // the picture's own size is its coordinate system
        const float fw = std::strtof(width.c_str(), nullptr),
                    fh = std::strtof(height.c_str(), nullptr);
        if (!(fw > 0) || !(fh > 0)) return unread;
        viewBox = "0 0 " + std::to_string(fw) + " " + std::to_string(fh);
    }
    if (rows > 0) {  // only rows top .. top + rows of the picture
        float box[4];
        std::string numbers = viewBox;
        // Commas may separate the four numbers, but the sscanf pattern skips only white space.
        std::replace(numbers.begin(), numbers.end(), ',', ' ');
        if (std::sscanf(numbers.c_str(), "%f %f %f %f", &box[0], &box[1], &box[2], &box[3]) != 4)
            return "";
        // View box units per row of the full raster. With a box "0 0 100 200", h = 400, top = 100
        // and rows = 50, a row is 0.5 units, so the band's box starts at y = 50 and is 25 high.
        const float unit = box[3] / float(h);
        viewBox = std::to_string(box[0]) + " " + std::to_string(box[1] + unit * float(top)) + " " +
                  std::to_string(box[2]) + " " + std::to_string(unit * float(rows));
        // The root written below is as high as the band alone; `unit` had to be taken from the
        // full height first.
        h = rows;
    }
    // Whatever stands before the root is kept, and the tail starts at the root's own '>'. Without
    // preserveAspectRatio="none" the picture would keep its proportions and leave margins instead
    // of filling w × h.
    return svg.substr(0, open) + "<svg width=\"" + std::to_string(w) + "\" height=\"" +
           std::to_string(h) + "\" viewBox=\"" + viewBox + "\" preserveAspectRatio=\"none\"" +
           others + svg.substr(close);
}

std::vector<Rows> Bands(int w, int h, std::size_t bandPixels) {
    if (w <= 0 || h <= 0) return {};
    const size_t pixels = size_t(w) * size_t(h);
    // The cap of h / 32 bands keeps each at 32 rows or more; a raster lower than 64 rows stays in
    // one band, whatever its width. 1000 × 600 at 65536 pixels a band gives 9, under the cap of
    // 18.
    const int n = int(std::clamp(pixels / std::max<size_t>(bandPixels, 1), size_t(1),
                                 size_t(std::max(1, h / 32))));
    std::vector<Rows> bands;
    for (int b = 0; b < n; ++b) {
        const int top = int(long(h) * b / n);
        // A band ends where the same division puts the next one's top, so rounding leaves no gap
        // or overlap: 600 rows in 9 bands start at 0, 66, 133, 200 and so on.
        bands.push_back({top, int(long(h) * (b + 1) / n) - top});
    }
    return bands;
}

Picture FromPixels(const void* data, int w, int h, int pitch, Layout layout) {
    Picture p;
    if (!data || w <= 0 || h <= 0 || pitch < w * 4) return p;
    p.w = w;
    p.h = h;
    p.argb.resize(size_t(w) * size_t(h));
    // Every pixel is ANDed into this, so its top byte stays 0xFF only if no pixel has an alpha bit
    // clear.
    std::uint32_t alpha = 0xFF000000u;
    for (int y = 0; y < h; ++y) {
        const auto* row = static_cast<const unsigned char*>(data) + size_t(y) * size_t(pitch);
        std::uint32_t* out = p.argb.data() + size_t(y) * size_t(w);
        if (layout == Layout::ArgbWords) {
            // Copied row by row because `pitch` may be larger than the w * 4 bytes of pixels.
            std::memcpy(out, row, size_t(w) * 4);
        } else {
            // Built from single bytes, so the result is the same on either byte order: 10 20 30 FF
            // in memory becomes 0xFF102030.
            for (int x = 0; x < w; ++x) {
                const unsigned char* c = row + size_t(x) * 4;
                out[x] = std::uint32_t(c[3]) << 24 | std::uint32_t(c[0]) << 16 |
                         std::uint32_t(c[1]) << 8 | c[2];
            }
        }
        for (int x = 0; x < w; ++x) alpha &= out[x];
    }
    p.opaque = (alpha & 0xFF000000u) == 0xFF000000u;
    return p;
}

Picture Resized(const Picture& p, int w, int h) {
    Picture out;
    if (p.w <= 0 || p.h <= 0 || w <= 0 || h <= 0) return out;
    if (p.w == w && p.h == h) return p;
    out.w = w;
    out.h = h;
    out.argb.resize(size_t(w) * size_t(h));
    // Where a destination pixel's centre falls in the source, and its two neighbours there.
    struct Tap {
        int a, b;
        float t;
    };
    // Stretching 2 pixels to 4 puts the centres at -0.25, 0.25, 0.75 and 1.25; the clamp makes the
    // outer two 0 and 1, so edges repeat the border pixel and nothing outside the source is read.
    auto taps = [](int from, int to) {
        std::vector<Tap> v(static_cast<size_t>(to));
        for (int i = 0; i < to; ++i) {
            const float at = std::clamp((float(i) + 0.5f) * float(from) / float(to) - 0.5f, 0.0f,
                                        float(from - 1));
            const int a = int(at);
            v[size_t(i)] = {a, std::min(a + 1, from - 1), at - float(a)};
        }
        return v;
    };
    const std::vector<Tap> xs = taps(p.w, w), ys = taps(p.h, h);
    std::uint32_t alpha = 0xFF000000u;
    for (int y = 0; y < h; ++y) {
        const Tap& ty = ys[size_t(y)];
        const std::uint32_t* r0 = p.argb.data() + size_t(ty.a) * size_t(p.w);
        const std::uint32_t* r1 = p.argb.data() + size_t(ty.b) * size_t(p.w);
        for (int x = 0; x < w; ++x) {
            const Tap& tx = xs[size_t(x)];
            std::uint32_t pixel = 0;
            // Blue, green, red, then alpha: each is blended along x in both source rows, then
            // between the rows along y.
            for (int shift = 0; shift < 32; shift += 8) {
                auto c = [shift](std::uint32_t v) { return float((v >> shift) & 0xFF); };
                const float top = c(r0[tx.a]) + (c(r0[tx.b]) - c(r0[tx.a])) * tx.t;
                const float bottom = c(r1[tx.a]) + (c(r1[tx.b]) - c(r1[tx.a])) * tx.t;
                const float v = top + (bottom - top) * ty.t;
                pixel |= std::uint32_t(std::clamp(std::lround(v), 0L, 255L)) << shift;
            }
            out.argb[size_t(y) * size_t(w) + size_t(x)] = pixel;
            alpha &= pixel;
        }
    }
    out.opaque = (alpha & 0xFF000000u) == 0xFF000000u;
    return out;
}

Picture Stacked(const std::vector<Picture>& bands) {
    Picture out;
    if (bands.empty()) return out;
    if (bands.size() == 1) return bands[0];
    out.w = bands[0].w;
    out.opaque = true;
    for (const Picture& b : bands) {
        // Rows of different widths cannot share one row length, so the whole result is given up.
        if (b.w != out.w) return {};
        out.h += b.h;
        out.opaque = out.opaque && b.opaque;
    }
    out.argb.reserve(size_t(out.w) * size_t(out.h));
    for (const Picture& b : bands) out.argb.insert(out.argb.end(), b.argb.begin(), b.argb.end());
    return out;
}

bool Uniform(const Picture& p) {
    // The lambda below reads the first pixel, which an empty picture does not have.
    if (p.argb.empty()) return false;
    return std::all_of(p.argb.begin(), p.argb.end(),
                       [first = p.argb[0]](std::uint32_t v) { return v == first; });
}

}  // namespace vx::sdl::art
