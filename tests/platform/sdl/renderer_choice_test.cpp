#include "platform/sdl/renderer_choice.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

using vx::sdl::MadeRenderer;

TEST(RendererChoice, SoftwareReplacesWhatRunsOnTheProcessorAndNothingElse) {
    struct Case {
        const char* name;
        uint32_t flags;
        const char* glRenderer;
        bool software;
    };
    const Uint32 gpu = SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC;
    const Case cases[] = {
        // Mesa's rasterisers on the processor
        {"opengl", gpu, "llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"opengl", gpu, "softpipe", true},
        {"opengles2", gpu, "Software Rasterizer", true},
        {"opengl", gpu, "Mesa X11 swrast", true},
        {"opengles2", gpu, "Google SwiftShader", true},
        {"opengl", gpu, "GDI Generic", true},
        {"opengl", gpu, "Apple Software Renderer", true},
        // graphics processors
        {"opengl", gpu, "AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0)", false},
        {"opengl", gpu, "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"opengl", gpu, "NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", false},
        {"opengles2", gpu, "Mali-G78", false},
        {"direct3d11", gpu, "", false},
        {"metal", gpu, "", false},
        // SDL says it draws in software: its own software renderer stays, any other goes
        {"software", SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE, "", false},
        {"opengl", SDL_RENDERER_SOFTWARE, "", true},
        // an OpenGL whose renderer could not be read is taken for a graphics processor
        {"opengl", gpu, "", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(vx::sdl::UseSoftwareInstead({c.name, c.flags, c.glRenderer}), c.software)
            << c.name << " / " << c.glRenderer;
}

TEST(RendererChoice, NoGraphicsDeviceWhenLinuxShowsNoDeviceForOne) {
#if defined(__linux__) && !defined(__ANDROID__)
    const auto dev =
        std::filesystem::temp_directory_path() / ("vorlix_dev_" + std::to_string(::getpid()));
    struct Case {
        const char* path;  // made under dev, "" for none
        bool directory;
        bool noDevice;
    };
    const Case cases[] = {
        {"", false, true},                 // nothing at all: a container, a virtual display
        {"dri", true, true},               // the folder, but no device in it
        {"dri/renderD128", false, false},  // a render node of a graphics processor
        {"dri/card0", false, false},
        {"nvidiactl", false, false},  // NVIDIA's driver without DRM devices
        {"dxg", false, false},        // WSL's graphics processor
        {"snd", true, true},          // other devices do not count
    };
    for (const Case& c : cases) {
        std::filesystem::remove_all(dev);
        std::filesystem::create_directories(dev);
        if (*c.path) {
            const auto p = dev / c.path;
            if (c.directory) {
                std::filesystem::create_directories(p);
            } else {
                std::filesystem::create_directories(p.parent_path());
                std::ofstream(p).put('\n');
            }
        }
        EXPECT_EQ(vx::sdl::NoGraphicsDevice(dev), c.noDevice) << c.path;
    }
    std::filesystem::remove_all(dev);
#else
    EXPECT_FALSE(vx::sdl::NoGraphicsDevice());  // only trying tells
#endif
}

}  // namespace
