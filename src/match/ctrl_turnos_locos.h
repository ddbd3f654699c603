#pragma once
// The queue of upcoming turns and its cards.
//
// Card 0 of `lTurnos` is the current turn, card 1 the next, and so on; the cards alternate
// between the two players starting with `turnoToca`. Slot x positions, local to `goLayout`:
//
//   current turn      posX1 - 5 * movXPorTurno                 -660
//   (empty slot)                                               -540
//   queued card i     posX1 + (i - 4) * movXPorTurno, i = 1..9  -420 .. 540
//   leaving card      posX1 - 6 * movXPorTurno                 -780
//   entering card     posX1 + 6 * movXPorTurno                  660
//
// The match controller reads the kinds of the first five cards for the computer opponent in
// both rule sets. Under the classic rules every card is a normal turn and the row stays
// invisible; under the crazy rules the first five cards are normal and the rest are drawn:
// normal 61 %, sacar 20 %, bomba 15 %, martillo 4 %.
#include <functional>
#include <string>
#include <vector>

#include "board/types.h"
#include "engine/engine.h"
#include "engine/sequence.h"
#include "engine/ui.h"

namespace vorlix {

class Ctrl_Game;

// One card of the queue: whose turn it is and the kind's icon; it slides to its slot.
class Ctrl_TurnoLoco : public vx::Component {
  public:
    using Tipo = TipoTurno;

    Tipo tipo = Tipo::normal;
    int iJugTurno = 1;
    std::string sBomba, sMartillo, sSacar, sTorcido;
    std::string sFichaRoja, sFichaAmarilla;
    vx::Ref<vx::Image> imgFicha;
    vx::Ref<vx::Image> imgIcono;

  private:
    float velMov = 600;

  public:
    float posXObj = 0;
    float posYObj = 0;

    void Update() override;
    vx::Motion NextUpdate() const override;
    void SetTurno(int iJugador, Tipo tipoTurno);
    void ColocarInsta();
};

class Ctrl_TurnosLocos : public vx::Component {
  public:
    // The first turns of a match are normal in both rule sets.
    static constexpr int kTurnosNormales = 5;
    // How many cards, from the current one, the computer opponent reads.
    static constexpr size_t kTurnosVistos = 5;

    vx::Template pfTurnoLoco;
    std::vector<vx::Ref<Ctrl_TurnoLoco>> lTurnos;
    int turnoToca = 1;

  private:
    float movXPorTurno = 120;
    float posX1 = -60;

  public:
    vx::Ref<vx::Object> goLayout;
    vx::Ref<Ctrl_Game> game;
    // The kind of the card of this index, when another deals the cards (an online match's
    // server); by default the game's random source draws them.
    std::function<TipoTurno(int indice)> sorteo;

  private:
    int turnoAct = 0;

  public:
    // Builds the ten cards and starts the first turn's display.
    void Iniciar();
    vx::Sequence IniciarPrimerTurno();
    void CrearTurnoLoco(int mov);
    Ctrl_TurnoLoco::Tipo ObtTipoTurno();
    void Avanzar1Pos();
    Ctrl_TurnoLoco& GetTurnoAct() const;
    void OcultarPrimero();
    float ObtPosX(int iPos) const;
};

}  // namespace vorlix
