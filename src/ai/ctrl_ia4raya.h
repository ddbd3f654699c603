#pragma once
// The computer opponent of a match against the computer: a component on the match
// controller's object. The search and the evaluation are IA4Raya's (ia4raya.h); this adds the
// difficulty level kept in the preferences store between matches.
#include "ai/ia4raya.h"
#include "engine/engine.h"

namespace vorlix {

class Ctrl_Game;

class Ctrl_IA4Raya : public vx::Component, public IA4Raya {
  public:
    // Set in the scene. The opponent takes the board size from the matrices it is given, so it
    // does not read anything through it.
    Ctrl_Game* ctrlGame = nullptr;

    // Reads the stored level (brought into 1 … 5) and logs it.
    void Start() override;
    // Stores the level for the next match, moved by cambio within 1 … 5 (+1 after a human
    // win, −1 after a computer win). This match keeps its level.
    void CambiarNivel(int cambio);
};

}  // namespace vorlix
