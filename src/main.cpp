#include "cli/command.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

int main(int argc, char** argv) {
    const int rc = vx::cli::Main(argc, argv);
#ifdef __EMSCRIPTEN__
    // In a page main() returns only when the game could not start (the reason is in the
    // console): the page says so instead of loading for ever.
    if (rc != 0) EM_ASM(if (Module['vorlixFailed']) Module['vorlixFailed']());
#endif
    return rc;
}
