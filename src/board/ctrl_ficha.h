#pragma once
// One piece: of player 1 or 2 with a face, or a special piece (bomb, hammer) with its icon
// instead of the face. Board pieces are copies of the piece template made by the board; the
// next-piece preview above the board is a piece too, one that never moves.
//
// A piece moves itself: while `moviendo` is set it travels vertically toward `posYObj` (in
// its parent's local coordinates) at `velMov`, and on arrival reports once to the match
// controller.
#include <string>

#include "board/types.h"
#include "engine/engine.h"
#include "engine/sequence.h"
#include "engine/ui.h"

namespace vorlix {

class Ctrl_Game;

class CtrlFicha : public vx::Component {
  public:
    using Tipo = TipoFicha;

    // Screen data (from the piece template): body sprites and image, kind icons, faces,
    // winner mark and greyed-out tint.
    std::string sFichaP1;
    std::string sFichaP2;
    vx::Ref<vx::Image> imgFicha;
    int iJugador = 0;
    vx::Ref<vx::Image> sMartillo;
    vx::Ref<vx::Image> sBomba;
    vx::Ref<vx::Image> sSacar;
    vx::Ref<vx::Image> imgGanador;
    Tipo tipo = Tipo::Normal;
    float posYObj = 0;
    float velMov = 1200;
    bool moviendo = false;
    vx::Ref<Ctrl_Game> ctrlGame;
    int posX = 0;
    int posY = 0;
    bool fichaUsada = false;
    vx::Ref<vx::Object> cara;
    vx::Ref<vx::Object> caraNormal;
    vx::Ref<vx::Object> caraTriste;
    vx::Ref<vx::Object> caraContenta;
    vx::Ref<vx::Object> caraAsustada;
    vx::Ref<vx::Object> marcaGanador;
    vx::Color colorDesactivado{0.45f, 0.45f, 0.5f, 1.0f};

    void Update() override;
    vx::Motion NextUpdate() const override {
        return moviendo ? vx::Motion::Moving : vx::Motion::Still;
    }

    void SetJugador(int iJug);
    void SetJugador(int iJug, Tipo pTipo);
    void SetTipo(Tipo pTipo);
    // Waits segs * 0.25 s, plays the marking sound, restores the colour and shows the mark.
    vx::Sequence EsperarYMarcarGanador(float segs);
    void SetCaraNormal();
    void SetCaraFeliz();
    void SetCaraTriste();
    void SetCaraAsustado();
    // true: tint the body with colorDesactivado; false: pure white.
    void Desactivar(bool desactivar);

  private:
    void MostrarCara(const vx::Ref<vx::Object>& visible);
};

}  // namespace vorlix
