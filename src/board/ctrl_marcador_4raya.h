#pragma once
// A decoration of the winning line that spins at a constant rate while it is shown.
#include "engine/engine.h"

namespace vorlix {

class Ctrl_Marcador4Raya : public vx::Component {
  private:
    // Degrees per second, counter-clockwise on screen: a full turn takes 2 s.
    float velRot = 180;

  public:
    void Update() override;
    vx::Motion NextUpdate() const override {
        return velRot != 0 ? vx::Motion::Alone : vx::Motion::Still;
    }
};

}  // namespace vorlix
