#pragma once
// The online room of this run, kept across screens: the room screen makes it, the match reads
// it, home ends it. The server's address is the setting online_server (--server for one run).
#include <functional>
#include <memory>
#include <string>

#include "online/link.h"
#include "online/session.h"

namespace vorlix {

class JuegoOnline {
  public:
    using FabricaEnlace = std::function<std::unique_ptr<online::Link>()>;
    static constexpr char kServidorPorDefecto[] = "ws://127.0.0.1:8080";

    // The connection a new session gets; by default the desktop's own. Tests may give another.
    static void SetFabricaEnlace(FabricaEnlace fabrica);
    static std::string Servidor();
    // A new session (an earlier one is left first); none when this build has no connection.
    static online::Session* Nueva();
    static online::Session* Sesion();
    // Leaves the room, if any; the session is no longer the current one.
    static void Terminar();
};

}  // namespace vorlix
