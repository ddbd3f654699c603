#include "shell/juego_online.h"

#include "core/settings.h"
#ifdef VORLIX_HAS_BEAST
#include "online/beast/beast_link.h"
#endif

namespace vorlix {
namespace {
JuegoOnline::FabricaEnlace& Fabrica() {
    static JuegoOnline::FabricaEnlace fabrica;
    return fabrica;
}
std::unique_ptr<online::Session>& Actual() {
    static std::unique_ptr<online::Session> sesion;
    return sesion;
}
// The session last left, kept until the next one so that its connection can still send the
// leave and close cleanly (ending it at once would cut both off).
std::unique_ptr<online::Session>& Saliente() {
    static std::unique_ptr<online::Session> sesion;
    return sesion;
}
}  // namespace

void JuegoOnline::SetFabricaEnlace(FabricaEnlace fabrica) {
    Fabrica() = std::move(fabrica);
}

std::string JuegoOnline::Servidor() {
    return vx::Settings::Get("online_server", kServidorPorDefecto);
}

online::Session* JuegoOnline::Nueva() {
    Terminar();
    std::unique_ptr<online::Link> enlace;
    if (Fabrica()) {
        enlace = Fabrica()();
    } else {
#ifdef VORLIX_HAS_BEAST
        enlace = std::make_unique<online::BeastLink>();
#endif
    }
    if (!enlace) return nullptr;
    Actual() = std::make_unique<online::Session>(std::move(enlace), Servidor());
    return Actual().get();
}

online::Session* JuegoOnline::Sesion() {
    return Actual().get();
}

void JuegoOnline::Terminar() {
    if (!Actual()) return;
    if (Actual()->phase() != online::Session::Phase::Ended) Actual()->Leave();
    Saliente() = std::move(Actual());
}

}  // namespace vorlix
