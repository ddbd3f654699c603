#pragma once
// Small behaviours of the match screen's objects: the pointer's appearance, the dust puff, and
// the developer aids that the command line can switch on.
#include <string>
#include <vector>

#include "engine/engine.h"

namespace vorlix {

class Ctrl_FichaActual;
class Ctrl_Game;
class Ctrl_Caja;

// On the pointer's visible part. Each time the pointer is shown it pops in (a short scale-up)
// and, in that first frame, raises the pointer's `ready` flag, so that human drops are
// accepted from the moment the pointer can be seen. Nothing lowers the flag again: between
// turns the match controller's own input flag keeps drops out.
class AparicionPuntero : public vx::Component {
  public:
    vx::Ref<Ctrl_FichaActual> puntero;
    float duracion = 0.15f;

    void Update() override;
    vx::Motion NextUpdate() const override;

  private:
    long long ultimoFrame_ = -2;
    float t_ = 1;
};

// On the match object, after its controller. A match opens with input open but the pointer
// not yet shown (it comes 0.4 s in), so a tap in that time would only move the hidden
// pointer and a player would have to tap again. Such a tap is kept and played, through the
// controller's own path, in the frame after the pointer first becomes ready; the controller
// then decides as for any tap (whose turn it is, input open, the tutorial closed).
class ToqueTemprano : public vx::Component {
  public:
    vx::Ref<Ctrl_Game> game;

    void Update() override;
    vx::Motion NextUpdate() const override;

  private:
    int columna_ = -1;  // the kept tap's column, -1 for none
};

// A dust puff that grows and fades out; the copy itself is removed by whoever made it.
class AnimPolvo : public vx::Component {
  public:
    float duracion = 0.6f;

    void Update() override;
    vx::Motion NextUpdate() const override { return vx::Motion::Alone; }

  private:
    float t_ = 0;
};

// Confetti of a win: the object's children fall and spin over the top half of the screen,
// each starting again at the top when it has fallen out of sight.
class ParticulasWin : public vx::Component {
  public:
    float velocidad = 420;  // units per second

    void Update() override;
    vx::Motion NextUpdate() const override {
        return object().children().empty() ? vx::Motion::Still : vx::Motion::Alone;
    }
};

// The "quitar" animation of the end of a match: the header (turn text, indicators, queue)
// and the footer buttons fade out over `segs` and are then hidden.
vx::Sequence QuitarCabeceraYPie(vx::Ref<vx::Object> cabecera, vx::Ref<vx::Object> pie, float segs);

// Match choices from the command line (--debug_players 1|2, --debug_crazy 0|1, and the sound
// switch, --debug_sound 0|1, which is not stored), applied once per run when the match screen
// is built, before the match controller reads them.
class OpcionesDebug : public vx::Component {
  public:
    void Awake() override;
};

// Plays scripted drops (--debug_moves 3,3,4,2: columns, in order) through the same pointer
// input as a player: a tap over the column inside the touch band whenever a human may drop.
class JugadasDebug : public vx::Component {
  public:
    vx::Ref<Ctrl_Game> game;
    std::vector<int> columnas;

    // "3,3,4,2" -> {3, 3, 4, 2}; anything that is not a column 0..6 is skipped.
    static std::vector<int> Leer(const std::string& texto);
    void Update() override;

  private:
    size_t siguiente_ = 0;
    int espera_ = 0;
};

}  // namespace vorlix
