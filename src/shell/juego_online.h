#pragma once
// The online room of this run, kept across screens: the room screen makes it, the match reads
// it, home ends it. The server's address is the setting online_server (--server for one run);
// the browser's page speaks to the server that served it, whatever the setting says.
#include <functional>
#include <memory>
#include <string>

#include "online/link.h"
#include "online/session.h"

namespace vorlix {

class JuegoOnline {
  public:
    using FabricaEnlace = std::function<std::unique_ptr<online::Link>()>;
    using EnlaceSala = std::function<std::string(const std::string& codigo)>;
    static constexpr char kServidorPorDefecto[] = "ws://127.0.0.1:8080";

    // The connection a new session gets; by default the desktop's own. Tests may give another.
    static void SetFabricaEnlace(FabricaEnlace fabrica);
    static std::string Servidor();
    // A new session (an earlier one is left first); none when this build has no connection.
    static online::Session* Nueva();
    static online::Session* Sesion();
    // Leaves the room, if any; the session is no longer the current one.
    static void Terminar();

    // The address a friend opens to join the room `codigo`, in a build that has one (the
    // browser's: the page's own address with ?room=CODE); empty otherwise.
    static void SetEnlaceSala(EnlaceSala enlace);
    static std::string ObtEnlaceSala(const std::string& codigo);
    // The room this run was started to join (the setting room, which a shared link gives),
    // until it is taken; empty when none. A value that is no room's code counts as none, with
    // one warning.
    static std::string ObtSalaInicial();
    static std::string TomarSalaInicial();
};

}  // namespace vorlix
