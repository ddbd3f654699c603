#pragma once
// The room screen "Online" (its controller: shell/ctrl_online.h), on the 1080 x 1920 canvas:
//
//    y   600 |          Play online             |  heading
//        250 | [Create a room]  [Join a room]   |  the choice (Escape: the menu)
//
//   create:  400 the hint, 200 the code, 0 the waiting line, -220 the link (browser), -500 Cancel
//   join:    560 the hint, 400 the typed code, 280 the error line,
//            140 .. -340 the 31 letter buttons (8 a row), -520 Erase and Cancel
//
// In landscape the whole screen is scaled to the canvas's height.
#include "engine/engine.h"

namespace vorlix {

void ConstruirOnline(vx::Engine& engine);

}  // namespace vorlix
