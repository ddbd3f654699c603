#include "cli/command.h"
#include "platform/host.h"
#ifdef __EMSCRIPTEN__
#include "platform/web/web_link.h"
#include "shell/juego_online.h"
#endif

int main(int argc, char** argv) {
#ifdef __EMSCRIPTEN__
    // A page plays online through the server that served it, and shares its own address.
    vorlix::JuegoOnline::SetFabricaEnlace(vx::web::NewPageLink);
    vorlix::JuegoOnline::SetEnlaceSala(vx::web::RoomLink);
#endif
    const int rc = vx::cli::Main(argc, argv);
    vx::ReportExit(rc);
    return rc;
}
