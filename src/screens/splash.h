#pragma once
// The splash screen "Splash", the first of a run: the game's name pops in, four pieces drop
// into a row under it to the splash jingle, the row lights up, and the menu follows.
//
//    y   960 +------------------------------+
//        280 |        V (O) R L I X         |  logo
//         70 |        Four in a row         |  tagline
//       -250 |    (o)   (o)   (o)   (o)     |  the four pieces land here
//       -960 +------------------------------+
//
// Timeline, in seconds from the screen's first frame (AnimacionSplash):
//   0.00 - 0.40  the logo grows and fades in
//   0.45         PlaySound(): the jingle's four notes meet the four landings
//   0.25 - 1.20  the pieces fall, one every 0.25 s
//   1.45         the winner marks light the row
//   2.60         GoToScene(): the menu
#include "engine/engine.h"

namespace vorlix {

class SplashAnimFunctions;

// The splash animation: it moves the logo and the pieces and calls the splash functions at
// their moments.
class AnimacionSplash : public vx::Component {
  public:
    vx::Ref<SplashAnimFunctions> funciones;
    vx::Ref<vx::Object> logo;
    vx::Ref<vx::Object> fichas;  // its children are the pieces, left to right
    float tSonido = 0.45f;
    float tSalida = 2.6f;
    float tPrimeraFicha = 0.25f;  // the first piece starts to fall
    float intervalo = 0.25f;      // between two pieces
    float caida = 0.2f;           // how long a piece falls
    float tMarcas = 1.45f;

    void Update() override;
    // Its steps come by its own clock, with still moments between them (a piece lands, the
    // next falls 50 ms later), so a window's loop must not sleep until it has moved on.
    bool Moving() const override { return !salido_; }

  private:
    float t_ = 0;
    bool sonado_ = false;
    bool salido_ = false;
};

void ConstruirSplash(vx::Engine& engine);

}  // namespace vorlix
