#pragma once
// SDL2_mixer and SDL2_image, reached through tables of their functions. On Linux desktops the
// two are loaded when the window opens, on a thread of their own while SDL starts its video,
// rather than by the dynamic loader before main(): they bring some forty libraries with them
// (codecs of formats the game neither plays nor reads), whose loading alone took about 10 ms
// of every start. Elsewhere they are linked as usual and the tables point at them directly.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>

namespace vx::sdl::media {

struct Mixer {
    decltype(&Mix_OpenAudio) OpenAudio;
    decltype(&Mix_CloseAudio) CloseAudio;
    decltype(&Mix_QuerySpec) QuerySpec;
    decltype(&Mix_AllocateChannels) AllocateChannels;
    decltype(&Mix_ChannelFinished) ChannelFinished;
    decltype(&Mix_QuickLoad_RAW) QuickLoad_RAW;
    decltype(&Mix_FreeChunk) FreeChunk;
    decltype(&Mix_PlayChannelTimed) PlayChannelTimed;
    decltype(&Mix_HaltChannel) HaltChannel;
    decltype(&Mix_Playing) Playing;
    decltype(&Mix_GetChunk) GetChunk;
    decltype(&Mix_Volume) Volume;
    decltype(&Mix_Pause) Pause;
    decltype(&Mix_Resume) Resume;
};

struct Image {
    decltype(&IMG_Init) Init;
    decltype(&IMG_Quit) Quit;
    decltype(&IMG_LoadSizedSVG_RW) LoadSizedSVG_RW;
    decltype(&IMG_SavePNG_RW) SavePNG_RW;
};

// Starts loading both libraries on a thread; later calls do nothing.
void LoadSoon();
// The functions of each library, waiting for the load if it is under way; null when the
// library could not be loaded (`why` then tells, when given).
const Mixer* mixer(const char** why = nullptr);
const Image* image(const char** why = nullptr);

}  // namespace vx::sdl::media
