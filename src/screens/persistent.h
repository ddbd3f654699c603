#pragma once
// The persistent object: one object that survives every screen load and carries, in this
// creation order, the game manager, the text container, the audio manager, the analytics
// manager and the rating window `vRate`.
//
// Every screen that can be the first of a run calls CrearObjetoPersistente in its builder;
// when the object already exists, the new copy's game manager destroys the copy at once.
#include "engine/engine.h"

namespace vorlix {

// Returns the live persistent object (the first one).
vx::Object& CrearObjetoPersistente(vx::Engine& engine);

}  // namespace vorlix
