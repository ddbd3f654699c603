// Renders the game's SVG icon as a square PNG for the icon theme, with the rasteriser the
// game draws its art with (SDL2_image):  render_icon ICON.svg SIZE OUT.png
#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: render_icon ICON.svg SIZE OUT.png\n");
        return 2;
    }
    const int size = std::atoi(argv[2]);
    if (size <= 0 || size > 4096) {
        std::fprintf(stderr, "render_icon: %s is no size in pixels\n", argv[2]);
        return 2;
    }
    SDL_RWops* in = SDL_RWFromFile(argv[1], "rb");
    SDL_Surface* icon = in ? IMG_LoadSizedSVG_RW(in, size, size) : nullptr;
    if (in) SDL_RWclose(in);
    if (!icon || icon->w != size || icon->h != size) {
        std::fprintf(stderr, "render_icon: %s: %s\n", argv[1],
                     icon ? "not square at that size" : SDL_GetError());
        return 1;
    }
    const int rc = IMG_SavePNG(icon, argv[3]);
    if (rc != 0) std::fprintf(stderr, "render_icon: %s: %s\n", argv[3], SDL_GetError());
    SDL_FreeSurface(icon);
    return rc == 0 ? 0 : 1;
}
