#pragma once
// The online side of a match screen: steps the room's session (shell/juego_online.h), hands
// the match controller the actions the server relays, one per turn as each turn opens, and
// deals the crazy queue from the server's cards.
//
// The friend's connection gone: "Waiting for your friend…" with the seconds left; once they
// are up (or the friend left, or this device's own connection is given up) the Leave button
// shows, and leaving ends the room for both: the match counts for no one. When both asked for
// another match, the server deals it and the screen is built again.
#include <map>

#include "board/types.h"
#include "engine/engine.h"
#include "engine/ui.h"
#include "online/session.h"

namespace vorlix {

class Ctrl_Game;

class Ctrl_PartidaOnline : public vx::Component {
  public:
    vx::Ref<Ctrl_Game> game;
    vx::Ref<vx::Object> goEsperaAmigo;  // the line and its seconds
    vx::Ref<vx::Label> txtSegundos;
    vx::Ref<vx::Object> goConectando;  // this device's own connection being taken up again
    vx::Ref<vx::Object> botSalir;

    // Ties the match controller to the room's session: who plays here, who begins, where
    // this player's actions go. Before the match starts.
    void Conectar(online::Session& sesion, Ctrl_Game& partida);
    // The kind of the queue's card of this index, as the server dealt it.
    TipoTurno Carta(int indice) const;
    void ClickSalir();

    void Update() override;

  private:
    void Anotar(int desde, const std::string& cartas);

    std::map<int, TipoTurno> cartas_;
    std::vector<online::Message> pendientes_;
    int relevadas_ = 0;  // moves taken from the session: the index of the server's card 0
    bool otraPedida_ = false;
};

}  // namespace vorlix
