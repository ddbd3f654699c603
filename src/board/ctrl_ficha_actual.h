#pragma once
// The current-piece pointer above the board. It glides sideways, in world coordinates, toward
// the column the player (or the computer) is aiming at; the match controller writes its
// target. Its `ready` flag decides whether a human release may drop a piece: the match screen
// raises it once the pointer has been shown (see the pointer's appearance in the screen data).
#include "engine/engine.h"

namespace vorlix {

class Ctrl_FichaActual : public vx::Component {
  private:
    // Glide speed in scene units per second; a scene unit is a tenth of the canvas height.
    float velMov = 25;

  public:
    // World units per scene unit: the reference canvas is 1920 world units high.
    static constexpr float kUnidadEscena = 192;

    // Target x in world coordinates.
    float posXObj = 0;
    // A human release drops a piece only while this is true.
    bool ready = false;

    void Update() override;
    vx::Motion NextUpdate() const override;
    // Puts the pointer at its target at once (y and z unchanged).
    void ColocarInsta();
    void Ready() { ready = true; }
    void NotReady() { ready = false; }
    // Glide speed in world units per second.
    float VelocidadMundo() const { return velMov * kUnidadEscena; }
};

}  // namespace vorlix
