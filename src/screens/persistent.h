#pragma once
// The persistent object: one object that survives every screen load and carries, in this
// creation order, the game manager, the text container, the audio manager, the analytics
// manager and the rating window `vRate`.
//
// Every screen that can be the first of a run calls CrearObjetoPersistente in its builder;
// when the object already exists, the new copy's game manager destroys the copy at once.
#include "engine/engine.h"

namespace vorlix {

// Where the rating window's panel stands in portrait: above the board, so that the marked
// line and the result stay in sight (a landscape match moves it beside the board).
inline constexpr float kRatePanelY = 675;

// Returns the live persistent object (the first one).
vx::Object& CrearObjetoPersistente(vx::Engine& engine);

}  // namespace vorlix
