/*
 * Fills the two function tables once and hands them out when they are ready. LoadSoon starts Load,
 * on a thread where it can, and mixer and image go through Wait, which starts the load itself if
 * nobody has. The tables are written only by Load and read only after g_done is ready, so they
 * need no lock of their own.
 */
#include "platform/sdl/media.h"

#include <cstring>
#include <future>
#include <mutex>
#include <string>

namespace vx::sdl::media {
namespace {

struct Loaded {
    Mixer mixer{};
    Image image{};
    bool mixerLoaded = false, imageLoaded = false;
    std::string mixerError, imageError;
};

Loaded g_loaded;
std::once_flag g_started;
// Declared after g_loaded, so destroyed before it: at exit, letting go of an async result waits
// for Load while the tables still exist.
std::shared_future<void> g_done;

#ifdef VORLIX_MEDIA_AT_RUN_TIME
// Fills `table`'s entries, in order, from `names`; false (and the reason) when any is missing.
template <class Table, size_t N>
bool Resolve(const char* library, Table& table, const char* const (&names)[N], std::string& error) {
    // Checks the number of names only; their order must match the table's fields.
    static_assert(sizeof(Table) == N * sizeof(void (*)()), "one name per entry");
    void* handle = SDL_LoadObject(library);
    if (!handle) {
        error = SDL_GetError();
        return false;
    }
    auto* entries = reinterpret_cast<unsigned char*>(&table);
    for (size_t i = 0; i < N; ++i) {
        void* f = SDL_LoadFunction(handle, names[i]);
        if (!f) {
            error = std::string(library) + " has no " + names[i];
            // Entries already filled stay, but the caller's loaded flag is false and the table is
            // not handed out.
            return false;
        }
        // Treats the table as a row of pointers: with 8-byte pointers, the third name lands at
        // byte 16.
        std::memcpy(entries + i * sizeof(void (*)()), &f, sizeof f);
    }
    return true;  // kept loaded for the life of the program
}
#endif

void Load() {
    Loaded& l = g_loaded;
#ifdef VORLIX_MEDIA_AT_RUN_TIME
    static const char* const mixerNames[] = {
        "Mix_OpenAudio",       "Mix_CloseAudio",    "Mix_QuerySpec", "Mix_AllocateChannels",
        "Mix_ChannelFinished", "Mix_QuickLoad_RAW", "Mix_FreeChunk", "Mix_PlayChannelTimed",
        "Mix_HaltChannel",     "Mix_Playing",       "Mix_GetChunk",  "Mix_Volume",
        "Mix_Pause",           "Mix_Resume"};
    static const char* const imageNames[] = {"IMG_Init", "IMG_Quit", "IMG_LoadSizedSVG_RW",
                                             "IMG_SavePNG_RW"};
    // Each library has its own flag and error, so one can fail and the other still be used.
    l.mixerLoaded = Resolve("libSDL2_mixer-2.0.so.0", l.mixer, mixerNames, l.mixerError);
    l.imageLoaded = Resolve("libSDL2_image-2.0.so.0", l.image, imageNames, l.imageError);
#else
    l.mixer = {&Mix_OpenAudio,       &Mix_CloseAudio,    &Mix_QuerySpec, &Mix_AllocateChannels,
               &Mix_ChannelFinished, &Mix_QuickLoad_RAW, &Mix_FreeChunk, &Mix_PlayChannelTimed,
               &Mix_HaltChannel,     &Mix_Playing,       &Mix_GetChunk,  &Mix_Volume,
               &Mix_Pause,           &Mix_Resume};
    l.image = {&IMG_Init, &IMG_Quit, &IMG_LoadSizedSVG_RW, &IMG_SavePNG_RW};
    l.mixerLoaded = l.imageLoaded = true;
#endif
}

const Loaded& Wait() {
    LoadSoon();
    g_done.wait();
    return g_loaded;
}
}  // namespace

void LoadSoon() {
    // A second caller arriving meanwhile blocks until g_done is set, so Wait never sees it empty.
    std::call_once(g_started, [] {
#ifdef __EMSCRIPTEN__
        // A page has no threads (and catches no exceptions): load now.
        std::promise<void> done;
        Load();
        done.set_value();
        g_done = done.get_future().share();
#else
        try {
            // The explicit policy matters: the default one may put off Load until somebody waits.
            g_done = std::async(std::launch::async, Load).share();
        } catch (const std::system_error&) {
            // No threads here: load now.
            std::promise<void> done;
            Load();
            // An already fulfilled promise lets Wait work the same way without a thread.
            done.set_value();
            g_done = done.get_future().share();
        }
#endif
    });
}

const Mixer* mixer(const char** why) {
    const Loaded& l = Wait();
    // Empty after a successful load; the text belongs to g_loaded, so the caller must not free it.
    if (why) *why = l.mixerError.c_str();
    return l.mixerLoaded ? &l.mixer : nullptr;
}

const Image* image(const char** why) {
    const Loaded& l = Wait();
    if (why) *why = l.imageError.c_str();
    return l.imageLoaded ? &l.image : nullptr;
}

}  // namespace vx::sdl::media
