#include "platform/sdl/app_icon.h"

#include "platform/sdl/sprite_cache.h"

namespace vx::sdl {

SDL_Surface* MakeAppIcon(int size) {
    return SpriteCache::Rasterised(kAppIconArt, size, size);
}

bool SetAppIcon(SDL_Window* window) {
#ifdef __EMSCRIPTEN__
    // A page shows the icons of its manifest; SDL's browser window has none of its own, and
    // rasterising one would only delay the first frame.
    (void)window;
    return false;
#else
    if (!window) return false;
    SDL_Surface* icon = MakeAppIcon();
    if (!icon) return false;
    SDL_SetWindowIcon(window, icon);  // SDL keeps a copy
    SDL_FreeSurface(icon);
    return true;
#endif
}

}  // namespace vx::sdl
