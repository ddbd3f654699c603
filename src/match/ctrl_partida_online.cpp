/*
 * Steps the online session once a frame, queues the moves it hands over and plays at most one of
 * them per frame, when the match is waiting for that player's action. Conectar has to run before
 * the match starts, because it stores the first cards and gives the match its callbacks. Those
 * callbacks look the session up again at each call, so none of them keeps a pointer to a session
 * that has ended.
 */
#include "match/ctrl_partida_online.h"

#include <cmath>
#include <string>

#include "app/game_manager.h"
#include "app/screen_names.h"
#include "core/log.h"
#include "match/ctrl_game.h"
#include "shell/juego_online.h"

namespace vorlix {
namespace {
using Phase = online::Session::Phase;

void Activar(const vx::Ref<vx::Object>& o, bool si) {
    if (o && o->activeSelf() != si) o->SetActive(si);
}
}  // namespace

// Each character is the digit of a TipoTurno value for the card at desde plus its position: with
// desde 3, "02" sets cards 3 and 4. A character out of range adds nothing, and a card already
// noted is overwritten.
void Ctrl_PartidaOnline::Anotar(int desde, const std::string& cartas) {
    for (size_t j = 0; j < cartas.size(); ++j) {
        const int k = cartas[j] - '0';
        if (k >= 0 && k <= int(TipoTurno::sacar)) cartas_[desde + int(j)] = TipoTurno(k);
    }
}

TipoTurno Ctrl_PartidaOnline::Carta(int indice) const {
    auto it = cartas_.find(indice);
    if (it != cartas_.end()) return it->second;
    vx::Log::Error("the server dealt no card " + std::to_string(indice));
    return TipoTurno::normal;
}

void Ctrl_PartidaOnline::Conectar(online::Session& sesion, Ctrl_Game& partida) {
    game = &partida;
    Anotar(0, sesion.cards());
    (void)sesion.TakeMoves();  // moves of an earlier match in the room
    Ctrl_Game::Remota r;
    r.jugadorLocal = sesion.seat();
    r.primero = sesion.turn();
    r.enviar = [](TipoFicha tipo, int columna) {
        if (online::Session* s = JuegoOnline::Sesion()) s->Play(tipo, columna);
    };
    r.pedirOtra = [this] {
        otraPedida_ = true;
        if (online::Session* s = JuegoOnline::Sesion()) s->Replay();
    };
    r.salir = [] { JuegoOnline::Terminar(); };
    partida.SetRemota(std::move(r));
}

void Ctrl_PartidaOnline::ClickSalir() {
    JuegoOnline::Terminar();
    if (game) game->ClickHome();
}

void Ctrl_PartidaOnline::Update() {
    online::Session* s = JuegoOnline::Sesion();
    if (!s || !game) return;
    s->Step(engine().deltaTime());
    for (online::Message& m : s->TakeMoves()) {
        // Counted before the cards are noted, so the first move's string starts at card 1 and the
        // second's at card 2.
        ++relevadas_;
        Anotar(relevadas_, m.cards);
        pendientes_.push_back(std::move(m));
    }
    // One relayed action per turn, once the turn change has opened it.
    if (!pendientes_.empty() && game->EsperaRelevada() &&
        pendientes_.front().by == game->turnoPlayerI) {
        // Copied before the erase, which would invalidate a reference to the front.
        const online::Message m = pendientes_.front();
        pendientes_.erase(pendientes_.begin());
        game->JugarRelevada(TipoFicha(m.action), m.col);
    }
    // This player's action refused (the server is the judge): the turn opens again.
    if (!s->TakeRefusal().empty() && pendientes_.empty()) game->ReabrirTurno();

    const bool fuera = s->friendState() == "away";
    Activar(goEsperaAmigo, fuera && s->friendSeconds() > 0);
    // Rounded up, so 0.2 seconds left still reads "1 s".
    if (txtSegundos && fuera)
        txtSegundos->text = std::to_string(int(std::ceil(s->friendSeconds()))) + " s";
    Activar(goConectando, s->phase() == Phase::Dropped);
    Activar(botSalir, (fuera && s->friendSeconds() <= 0) || s->friendState() == "left" ||
                          s->phase() == Phase::Ended);

    // Both asked for another match: the server dealt it.
    if (otraPedida_ && s->phase() == Phase::Playing && s->result() == -1 && relevadas_ > 0 &&
        game->ObtGanador() >= Ctrl_Game::kGanaJugador1) {
        otraPedida_ = false;
        engine().LoadScreen(engine().activeScreen());
    }
}

}  // namespace vorlix
