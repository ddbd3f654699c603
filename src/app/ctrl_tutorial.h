#pragma once
// The tutorial window of the crazy rules: pages shown one at a time, a previous and a next
// button, a page counter ("2/5"), and a close button usable only on the last page.
//
//   page      previous   next      close     counter
//   first     dimmed     usable    dimmed    1/n
//   middle    usable     usable    dimmed    k/n
//   last      usable     dimmed    usable    n/n      (one page only: 1/1, close usable)
//
// A dimmed button stays visible at a third of its opacity and ignores taps. The first page is
// set up the first time the window is shown in a screen; shown again, the window keeps the
// page where it was closed. Closing stores "tutorial_visto" = 1 and hides the window's own
// object. The tutorial's buttons make no click sound.
//
// The window's screen data hides every page but the first: a page change hides only the page
// it leaves.
#include <vector>

#include "engine/engine.h"
#include "engine/ui.h"

namespace vorlix {

class Ctrl_Tutorial : public vx::Component {
  public:
    // The pages, first to last.
    std::vector<vx::Ref<vx::Object>> lPanelesTutorial;

  private:
    // Index of the page shown.
    int pAct = 0;

  public:
    // Each button object carries a vx::Button and a vx::CanvasGroup.
    vx::Ref<vx::Object> botSig;
    vx::Ref<vx::Object> botAnt;
    vx::Ref<vx::Object> botCerrar;
    vx::Ref<vx::Label> txtNums;

    // Checks that the screen supplied the buttons and the counter (a clear error otherwise).
    void Awake() override;
    // The first time the window is shown: the first page.
    void Start() override;

    // Shows page `panelNuevo` and updates the buttons and the counter. A page outside the
    // list is refused with an error line and changes nothing.
    void CambiarPanelAct(int panelNuevo);
    // The next button calls it with +1, the previous button with -1.
    void AvanzarPanel(int dir);
    // The close button.
    void ClickCerrar();
    // Makes one button usable (opacity 1) or dimmed (opacity 0.3, taps ignored).
    void ActivarBoton(bool activar, vx::Object* btn);

    // The page shown.
    int ObtPanelAct() const { return pAct; }
};

}  // namespace vorlix
