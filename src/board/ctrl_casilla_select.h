#pragma once
// The landing-cell highlight: one highlight image per board row, of which at most one is
// shown, the one of the row where a piece dropped into the aimed column would come to rest.
// The images themselves stand where the screen puts them (they ride on the pointer).
#include <vector>

#include "engine/engine.h"
#include "engine/ui.h"

namespace vorlix {

class Ctrl_CasillaSelect : public vx::Component {
  public:
    // One highlight per row; index = row, 0 the bottom row.
    std::vector<vx::Ref<vx::Image>> lCasillas;

    // Shows the highlight of row posY and hides the others; -1 (a full column) hides all.
    void SetCasillaPosY(int posY);
};

}  // namespace vorlix
