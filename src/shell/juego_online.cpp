/*
 * Holds the current online session in function-level statics, so that it survives a change of
 * screen. Nueva leaves the old session before it builds another, and Terminar moves the left one
 * to a second slot instead of destroying it. The room requested at start travels separately, in
 * the "room" setting, which the menu polls and the room screen empties.
 */
#include "shell/juego_online.h"

#include <utility>

#include "core/log.h"
#include "core/quote.h"
#include "core/settings.h"
#include "online/rooms.h"
#ifdef VORLIX_HAS_BEAST
#include "online/beast/beast_link.h"
#endif

namespace vorlix {
namespace {
JuegoOnline::FabricaEnlace& Fabrica() {
    static JuegoOnline::FabricaEnlace fabrica;
    return fabrica;
}
JuegoOnline::EnlaceSala& Enlace() {
    static JuegoOnline::EnlaceSala enlace;
    return enlace;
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
    // A registered factory replaces the built-in connection altogether: if it returns null, the
    // built-in one is not tried.
    if (Fabrica()) {
        enlace = Fabrica()();
    } else {
#ifdef VORLIX_HAS_BEAST
        enlace = std::make_unique<online::BeastLink>();
#endif
    }
    // The earlier session has already been left by now, so after a null result Sesion returns null
    // as well.
    if (!enlace) return nullptr;
    Actual() = std::make_unique<online::Session>(std::move(enlace), Servidor());
    return Actual().get();
}

online::Session* JuegoOnline::Sesion() {
    return Actual().get();
}

void JuegoOnline::SetEnlaceSala(EnlaceSala enlace) {
    Enlace() = std::move(enlace);
}

std::string JuegoOnline::ObtEnlaceSala(const std::string& codigo) {
    return Enlace() && online::IsRoomCode(codigo) ? Enlace()(codigo) : std::string();
}

std::string JuegoOnline::ObtSalaInicial() {
    const std::string pedida = vx::Settings::Get("room");
    if (pedida.empty() || online::IsRoomCode(pedida)) return pedida;
    vx::Log::Warning("the room " + vx::Quote(pedida) + " is no room's code (six of " +
                     std::string(online::kCodeAlphabet) + "); the game starts without it");
    vx::Settings::Set("room", "");  // said once
    return "";
}

std::string JuegoOnline::TomarSalaInicial() {
    const std::string sala = ObtSalaInicial();
    vx::Settings::Set("room", "");  // a room is joined once, not at every visit of the screen
    return sala;
}

void JuegoOnline::Terminar() {
    // Returning here keeps the parked session: a second call in a row must not replace it with
    // null and cut off its leave.
    if (!Actual()) return;
    if (Actual()->phase() != online::Session::Phase::Ended) Actual()->Leave();
    // The move destroys the session parked before this one and leaves no current one.
    Saliente() = std::move(Actual());
}

}  // namespace vorlix
