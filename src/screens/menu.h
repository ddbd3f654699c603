#pragma once
// The main menu "Menu", with the settings panel over it and the consent window on top.
//
// Layout, in world units of the 1080 x 1920 reference canvas (origin at the centre, y up):
//
//    y   960 +------------------------------+
//        600 |        V (O) R L I X         |  logo
//        270 |      Choose the rules        |  heading of the shown choice
//         40 | [board]  Classic        >    |  rule set: classic / crazy
//       -240 | [bomb]   Crazy          >    |  opponent: vs CPU / 2 players, and Back
//       -480 |          [< Back]            |  (opponent choice only)
//       -790 | (gear)                (star) |  footer, anchored to the bottom:
//       -880 | Settings             Rate us |  settings panel, store page
//       -960 +------------------------------+
//
// The two choices slide past each other: "selec_rival" moves the rule set out to the left
// and the opponent choice in from the right, "volver" the other way; taps wait while they
// move. The settings panel (vSettings) and the consent window cover everything beneath them.
#include "engine/engine.h"

namespace vorlix {

void ConstruirMenu(vx::Engine& engine);

// How long the two choices take to slide past each other.
inline constexpr float kSegsCambioEleccion = 0.3f;

}  // namespace vorlix
