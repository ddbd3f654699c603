#pragma once
// Which SDL renderer a window draws with when nobody asked for one. SDL's first choice is
// OpenGL, which is right on a graphics processor; but where OpenGL is itself a rasteriser
// running on the processor (Mesa's llvmpipe, softpipe or swrast, as on a machine or virtual
// display without a GPU), SDL's own software renderer draws the same picture with a fraction
// of the memory and start-up time. A renderer named by the user (--renderer, the "renderer"
// setting, SDL_RENDER_DRIVER) is always kept.
#include <cstdint>
#include <filesystem>
#include <string_view>

namespace vx::sdl {

// What SDL made of a request for its hardware renderer.
struct MadeRenderer {
    std::string_view name;        // SDL_RendererInfo::name: "opengl", "opengles2", "software"...
    uint32_t flags = 0;           // SDL_RendererInfo::flags
    std::string_view glRenderer;  // GL_RENDERER of an OpenGL renderer; empty for the others
};

// True when `made` draws on the processor anyway, so SDL's software renderer should replace
// it: SDL reports it as a software renderer, or its OpenGL is a software rasteriser. SDL's
// software renderer itself is kept.
bool UseSoftwareInstead(const MadeRenderer& made);

// True for the GL_RENDERER strings of rasterisers that run on the processor.
bool IsSoftwareRasteriser(std::string_view glRenderer);

// True when this system certainly has no graphics processor for OpenGL, so that asking for it
// would only load a software rasteriser: on Linux (not Android), no device under `dev`/dri,
// no NVIDIA device and no WSL GPU device. Elsewhere false: only trying tells.
bool NoGraphicsDevice(const std::filesystem::path& dev = "/dev");

}  // namespace vx::sdl
