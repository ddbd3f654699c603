/*
 * Decides whether a window should draw with SDL's own software renderer instead of OpenGL.
 * NoGraphicsDevice needs no renderer and answers from device files, while UseSoftwareInstead
 * judges one already made, by its flags and its GL_RENDERER text. Nothing is created or remembered
 * here, so acting on the answer is the caller's part.
 */
#include "platform/sdl/renderer_choice.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <string>

namespace vx::sdl {
namespace {
std::string Lower(std::string_view s) {
    std::string out(s);
    // The unsigned char parameter matters: std::tolower is undefined for a negative char.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return out;
}
}  // namespace

bool IsSoftwareRasteriser(std::string_view glRenderer) {
    // Mesa's three (swrast calls itself "Software Rasterizer"), Google's SwiftShader,
    // Windows' OpenGL 1.1 and Apple's fallback.
    static constexpr std::string_view kMarks[] = {"llvmpipe",
                                                  "softpipe",
                                                  "swrast",
                                                  "software rasterizer",
                                                  "swiftshader",
                                                  "gdi generic",
                                                  "apple software renderer"};
    const std::string text = Lower(glRenderer);
    return std::any_of(std::begin(kMarks), std::end(kMarks),
                       [&](std::string_view m) { return text.find(m) != std::string::npos; });
}

bool UseSoftwareInstead(const MadeRenderer& made) {
    // SDL's software renderer carries the software flag too, so without this earlier test it would
    // be replaced by itself.
    if (made.name == "software") return false;
    return (made.flags & SDL_RENDERER_SOFTWARE) != 0 || IsSoftwareRasteriser(made.glRenderer);
}

bool NoGraphicsDevice(const std::filesystem::path& dev) {
#if defined(__linux__) && !defined(__ANDROID__)
    std::error_code ec;
    // An empty directory counts as absent, and so does one that cannot be listed, since the
    // iterator then equals the end.
    auto present = [&](const char* name) {
        const auto p = dev / name;
        return std::filesystem::exists(p, ec) && (!std::filesystem::is_directory(p, ec) ||
                                                  std::filesystem::directory_iterator(p, ec) !=
                                                      std::filesystem::directory_iterator());
    };
    return !present("dri") && !present("nvidiactl") && !present("dxg");
#else
    (void)dev;
    return false;
#endif
}

}  // namespace vx::sdl
