/*
 * Keeps a row of cards that slide towards target positions, the front one being the turn in play.
 * Iniciar makes ten cards and starts the first turn; Avanzar1Pos adds one at the end, gives every
 * card its next target and takes the front one off the list, so the length stays the same. The
 * queue sets the targets, and each card moves itself in its own Update.
 */
#include "match/ctrl_turnos_locos.h"

#include "app/game_manager.h"
#include "core/random.h"
#include "match/ctrl_game.h"
#include "rules/reglas.h"

namespace vorlix {

// ---------------------------------------------------------------- one card

void Ctrl_TurnoLoco::Update() {
    // At 600 units a second a card crosses a slot of 120 in 0.2 s; z is left as it was.
    vx::Object& o = object();
    const vx::Vec3 objetivo{posXObj, posYObj, o.localPosition.z};
    o.localPosition = vx::MoveTowards(o.localPosition, objetivo, velMov * engine().deltaTime());
}

vx::Motion Ctrl_TurnoLoco::NextUpdate() const {
    const vx::Vec3& p = object().localPosition;
    return p.x == posXObj && p.y == posYObj ? vx::Motion::Still : vx::Motion::Moving;
}

void Ctrl_TurnoLoco::SetTurno(int iJugador, Tipo tipoTurno) {
    tipo = tipoTurno;
    iJugTurno = iJugador;
    if (imgFicha) imgFicha->sprite = iJugador == 1 ? sFichaRoja : sFichaAmarilla;
    if (!imgIcono) return;
    imgIcono->object().SetActive(tipoTurno != Tipo::normal);
    switch (tipoTurno) {
        case Tipo::bomba:
            imgIcono->sprite = sBomba;
            break;
        case Tipo::martillo:
            imgIcono->sprite = sMartillo;
            break;
        case Tipo::sacar:
            imgIcono->sprite = sSacar;
            break;
        case Tipo::torcido:
            imgIcono->sprite = sTorcido;
            break;
        case Tipo::normal:
            break;
    }
}

void Ctrl_TurnoLoco::ColocarInsta() {
    vx::Object& o = object();
    o.localPosition = {posXObj, posYObj, o.localPosition.z};
}

// ---------------------------------------------------------------- the queue

void Ctrl_TurnosLocos::Iniciar() {
    lTurnos = {};
    // The cards start one slot to the right, from -420 to 660, until IniciarPrimerTurno gives them
    // their places a second later.
    for (int i = 0; i < 10; ++i) CrearTurnoLoco(1);
    StartSequence(IniciarPrimerTurno());
    game->StartSequence(game->ActivarTurnoAct());
}

vx::Sequence Ctrl_TurnosLocos::IniciarPrimerTurno() {
    co_await vx::Wait(1.0f);
    for (size_t i = 0; i < lTurnos.size(); ++i)
        lTurnos[i]->posXObj = i == 0 ? posX1 - 5 * movXPorTurno : ObtPosX(int(i));
    if (GameManager::Instance->modoLoco)
        if (auto* grupo = object().Get<vx::CanvasGroup>()) grupo->alpha = 1;
}

void Ctrl_TurnosLocos::CrearTurnoLoco(int mov) {
    vx::Object& copia = engine().Copy(pfTurnoLoco, goLayout.get());
    Ctrl_TurnoLoco& carta = *copia.GetInChildren<Ctrl_TurnoLoco>();
    // Drawn before turnoAct grows, so the first card asks for index 0, the numbering that sorteo
    // relies on.
    const Ctrl_TurnoLoco::Tipo tipo = ObtTipoTurno();
    carta.SetTurno(turnoToca, tipo);
    // The new card is not in lTurnos yet: with ten cards and mov 0 this gives -60 + 120 * 6 = 660,
    // the entering slot.
    carta.posXObj = posX1 + movXPorTurno * float(mov + int(lTurnos.size()) - 4);
    carta.ColocarInsta();
    lTurnos.emplace_back(&carta);
    ++turnoAct;
    turnoToca = turnoToca == 1 ? 2 : 1;
}

Ctrl_TurnoLoco::Tipo Ctrl_TurnosLocos::ObtTipoTurno() {
    if (sorteo) return sorteo(turnoAct);
    // The draw is the rules' own; the queue gives it the game's random source.
    return Ctrl_TurnoLoco::Tipo(
        int(reglas::SortearTurno(turnoAct, GameManager::Instance->modoLoco,
                                 [](int min, int max) { return vx::Random::Range(min, max); })));
}

void Ctrl_TurnosLocos::Avanzar1Pos() {
    CrearTurnoLoco(0);
    for (size_t i = 0; i < lTurnos.size(); ++i) {
        // The leaving card still counts here, hence 5 where ObtPosX has 4: index 2 goes to -420
        // and the new card, index 10, to 540.
        float x = posX1 + float(int(i) - 5) * movXPorTurno;
        if (i == 0) x = posX1 - 6 * movXPorTurno;
        if (i == 1) x = posX1 - 5 * movXPorTurno;
        lTurnos[i]->posXObj = x;
    }
    // The object stays one second more to slide out, but leaves the list now, so GetTurnoAct
    // already gives the next turn.
    engine().Remove(&lTurnos.front()->object(), 1.0f);
    lTurnos.erase(lTurnos.begin());
}

Ctrl_TurnoLoco& Ctrl_TurnosLocos::GetTurnoAct() const {
    return *lTurnos.at(0);
}

void Ctrl_TurnosLocos::OcultarPrimero() {
    GetTurnoAct().object().SetActive(false);
}

float Ctrl_TurnosLocos::ObtPosX(int iPos) const {
    return posX1 + float(iPos - 4) * movXPorTurno;
}

}  // namespace vorlix
