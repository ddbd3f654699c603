// Names the libraries that the game loads when its window opens (src/platform/sdl/media.cpp),
// so that dpkg-shlibdeps finds the packages that hold them: ./package reads this program's
// dependencies together with the game's own. It is never installed.
#include <SDL_image.h>
#include <SDL_mixer.h>

int main() {
    return IMG_Linked_Version() && Mix_Linked_Version() ? 0 : 1;
}
