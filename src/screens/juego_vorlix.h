#pragma once
// The match screen "JuegoVorlix": its object tree, its templates and their wiring.
//
// Layout, in world units of the 1080 x 1920 reference canvas (origin at the centre, y up):
//
//    y   960 +------------------------------+  top edge (9:16)
//            |  [icon] turn text            |  header, anchored to the top
//        752 |   what a pull-out allows     |  (a human's pull-out turn only)
//        670 |  . . . queue of turns . . .  |  (shown under the crazy rules only)
//        640 |- - - - - - - - - - - - - - - |  top of the touch band
//        550 |              [c]             |  the turn's card, on a special turn
//        500 |            (o)               |  pointer with the next-piece preview
//        380 | +--------------------------+ |  board: 7 columns x 6 rows,
//            | |  o  o  o  o  o  o  o     | |  the board object scaled by 1.4,
//            | |  ...                     | |  columns at x = -427 .. +427
//       -500 | +--------------------------+ |
//       -520 |- - - - - - - - - - - - - - - |  bottom of the touch band
//       -545 |  ======== table =========    |
//            |  [restart]                   |  footer, anchored to the bottom
//       -782 |  [ result  (replay) (home) ] |  the end window, over the footer once it
//            |                              |  has gone (the rating window meanwhile
//            |                              |  stands above the board, at y 675)
//       -960 +------------------------------+  (banner space below)
#include "app/screen_names.h"
#include "engine/engine.h"

namespace vorlix {

// Builds the match screen into the engine (the screen registry calls it).
void ConstruirJuegoVorlix(vx::Engine& engine);

// The piece template: body, faces, kind icons and the spinning winner mark.
vx::Object& CrearPlantillaFicha(vx::Engine& engine, vx::Object* parent);
// The dust puff of a landing.
vx::Object& CrearPlantillaPolvo(vx::Engine& engine, vx::Object* parent);
// One card of the turn queue.
vx::Object& CrearPlantillaTurno(vx::Engine& engine, vx::Object* parent);

}  // namespace vorlix
