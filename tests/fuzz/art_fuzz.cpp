// The art reader, before SDL_image: an input is an art file as the sprite cache reads it,
// drawn at a size its first two bytes choose and cut in bands from a size the third chooses
// (the game cuts only big pictures; here small ones too, to reach the band code quickly).
// The root is stretched to that size, whole and band by band: the text around the root is
// kept, the size set, and the result reads back the same; the bands cover the rows exactly.
// Then the scaling of the pictures: a raster of the size the next two bytes choose, its
// pixels taken from the input in the layout and row padding of the sixth, is put in the
// textures' order, stretched to each band's size and the bands stacked: the picture is the
// size asked, no channel leaves the range of the raster's, a plain raster stays plain, and
// it is opaque exactly when every pixel is.
//
// SDL_image itself is left out: it reads past its buffers on some hostile files (see
// docs/reliability.md), which no change here can mend, and would make every run a lottery.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/sdl/svg_art.h"

namespace art = vx::sdl::art;

namespace {

// What Stretched must make of `svg` at `w` × `h`: the text before the root and after its
// tag kept, the root's size set; or, when the root cannot be read, the text unchanged for the
// whole picture and nothing for a band. The result can be read and sized again.
void CheckRoot(const std::string& svg, const std::string& out, int w, int h, bool band) {
    if (band ? out.empty() : out == svg) return;
    const size_t open = svg.find("<svg");
    const size_t close = svg.find('>', open);
    if (close == std::string::npos) std::abort();
    const std::string head = svg.substr(0, open) + "<svg width=\"" + std::to_string(w) +
                             "\" height=\"" + std::to_string(h) + "\" viewBox=\"";
    const std::string tail = svg.substr(close);
    if (out.compare(0, head.size(), head) != 0) std::abort();
    if (out.size() < head.size() + tail.size() ||
        out.compare(out.size() - tail.size(), tail.size(), tail) != 0)
        std::abort();
    // The new root reads again: sized anew and back, it is the same text.
    const std::string wider = art::Stretched(out, w + 1, h);
    if (wider == out || art::Stretched(wider, w, h) != out) std::abort();
}

uint32_t Channel(uint32_t pixel, int shift) {
    return (pixel >> shift) & 0xFF;
}

// `p` is `w` × `h`, each channel within the range of `source`'s, plain when `source` is,
// and opaque exactly when every pixel is.
void CheckPicture(const art::Picture& p, int w, int h, const art::Picture& source) {
    if (p.w != w || p.h != h || p.argb.size() != size_t(w) * size_t(h)) std::abort();
    bool opaque = true;
    for (const uint32_t pixel : p.argb) opaque = opaque && Channel(pixel, 24) == 0xFF;
    if (p.opaque != opaque) std::abort();
    const bool plain = std::all_of(source.argb.begin(), source.argb.end(),
                                   [&](uint32_t v) { return v == source.argb[0]; });
    for (int shift = 0; shift < 32; shift += 8) {
        uint32_t lo = 255, hi = 0;
        for (const uint32_t v : source.argb) {
            lo = std::min(lo, Channel(v, shift));
            hi = std::max(hi, Channel(v, shift));
        }
        for (const uint32_t v : p.argb)
            if (Channel(v, shift) < lo || Channel(v, shift) > hi) std::abort();
    }
    if (plain)
        for (const uint32_t v : p.argb)
            if (v != source.argb[0]) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 7) return 0;
    const int w = 1 + data[0] % 96, h = 1 + data[1] % 96;
    const size_t bandPixels = 32 + size_t(data[2]) * 16;
    const int sw = 1 + data[3] % 48, sh = 1 + data[4] % 48;
    const art::Layout layout = data[5] & 1 ? art::Layout::ArgbWords : art::Layout::RgbaBytes;
    const int pitch = sw * 4 + 4 * ((data[5] >> 1) % 4);
    const std::string svg(reinterpret_cast<const char*>(data + 6), size - 6);

    // The SVG text, whole and in bands.
    std::vector<art::Rows> bands;
    if (art::LooksLikeSvg(svg)) {  // anything else the cache logs and reads no further
        CheckRoot(svg, art::Stretched(svg, w, h), w, h, false);
        bands = art::Bands(w, h, bandPixels);
        int next = 0;
        for (const art::Rows& b : bands) {
            if (b.top != next || b.rows < 1) std::abort();
            next += b.rows;
            if (bands.size() > 1)
                CheckRoot(svg, art::Stretched(svg, w, h, b.top, b.rows), w, b.rows, true);
        }
        if (bands.empty() || next != h) std::abort();
    } else {
        bands = {{0, h}};
    }

    // A raster of the input's own bytes, as SDL_image would hand it over, made each band's
    // size and stacked.
    std::vector<uint8_t> raster(size_t(pitch) * size_t(sh));
    for (size_t i = 0; i < raster.size(); ++i) raster[i] = data[6 + i % (size - 6)];
    const art::Picture source = art::FromPixels(raster.data(), sw, sh, pitch, layout);
    CheckPicture(source, sw, sh, source);
    for (int y = 0; y < sh; ++y)
        for (int x = 0; x < sw; ++x) {
            const uint8_t* c = raster.data() + size_t(y) * size_t(pitch) + size_t(x) * 4;
            uint32_t want = 0;
            if (layout == art::Layout::ArgbWords)
                want = uint32_t(c[0]) | uint32_t(c[1]) << 8 | uint32_t(c[2]) << 16 |
                       uint32_t(c[3]) << 24;  // the words as this machine (little-endian) reads
            else
                want = uint32_t(c[3]) << 24 | uint32_t(c[0]) << 16 | uint32_t(c[1]) << 8 | c[2];
            if (source.argb[size_t(y) * size_t(sw) + size_t(x)] != want) std::abort();
        }
    std::vector<art::Picture> pictures;
    for (const art::Rows& b : bands) {
        pictures.push_back(art::Resized(source, w, b.rows));
        CheckPicture(pictures.back(), w, b.rows, source);
    }
    const art::Picture whole = art::Stacked(pictures);
    CheckPicture(whole, w, h, source);
    size_t at = 0;
    for (const art::Picture& p : pictures) {
        if (!std::equal(p.argb.begin(), p.argb.end(), whole.argb.begin() + long(at))) std::abort();
        at += p.argb.size();
    }
    if (art::Resized(source, sw, sh).argb != source.argb) std::abort();
    return 0;
}
