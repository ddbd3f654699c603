#pragma once
// Holds the text table for the whole run. It sits on the persistent object beside the game
// manager, which finds it at start-up; it loads the "Texts" resource when it is created.
#include "platform/engine.h"
#include "texts/texts.h"

namespace vorlix {

class GameTextsContainer : public vx::Component {
  public:
    // Empty until the container is created; empty for good when the file cannot be built.
    Texts::Texts texts_;

    void Awake() override;
};

}  // namespace vorlix
