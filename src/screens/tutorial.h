#pragma once
// The tutorial window of the match screen: five pages on the crazy rules, paged with a
// previous and a next button, a page counter, and a close button (app/ctrl_tutorial.h).
//
// Layout in world units, the window's root at the centre of the 1080 x 1920 canvas:
//
//    y   777 |                     (x) |  close, top right of the panel
//        760 +-------------------------+  panel, 980 x 1560
//        612 |  ----- Crazy rules ---- |  heading, in the panel's light band
//        505 |       page title        |
//        475 |    +---------------+    |  picture, 800 x 500
//            |    |               |    |
//        -25 |    +---------------+    |
//       -300 |    text of the page     |  860 x 400, letters 48 units high
//            |                         |
//       -690 |  [<]      2/5      [>]  |  previous, counter, next
//       -800 +-------------------------+
//
// A shade over the whole screen keeps taps from the buttons beneath it. The match controller
// reads the pointer itself, so the window's buttons also lie outside its touch band (y -520
// to 640): a tap on one does not drop a piece.
#include "engine/engine.h"

namespace vorlix {

// Builds the window under `parent` (none: a root object) and returns its root, hidden. Every
// page but the first is hidden too. The root carries the Ctrl_Tutorial.
vx::Object& CrearVentanaTutorial(vx::Engine& e, vx::Object* parent);
// The height of the window's panel centre on the portrait canvas.
inline constexpr float kPanelTutorialY = -20;

}  // namespace vorlix
