#pragma once
// The main menu "Menu": one operation per button, the menu music and the drifting background.
//
// The menu shows one of two choices, switched by the animator on the menu's own object:
//
//   rule set  --crazy / classic ("selec_rival")-->  opponent  --vs CPU / 2 players--> match
//                                                            --online--> room screen
//   started to join a room (a shared link) ---------------------------------> room screen
//             <------------- back ("volver") -----
//
// The choices go to the game manager (modoLoco, numJugadores), which the match reads when
// it starts; each is reported to the analytics manager. The settings panel opens over the
// menu at any time.
#include "engine/audio.h"
#include "engine/engine.h"
#include "engine/ui.h"

namespace vorlix {

class Ctrl_Menu : public vx::Component {
  public:
    // The background, a repeating texture whose rectangle drifts by velFondo per second on
    // both axes, without end.
    vx::Ref<vx::RawImage> fondo;
    vx::Ref<vx::Object> vSettings;
    vx::Clip audio_menu;
    static constexpr float velFondo = 0.2f;

    void ClickSettings();
    void ClickModoLoco();
    void ClickModoClasico();
    void ClickVolverModo();
    void ClickVsCpu();
    void Click2Players();
    void ClickOnline();
    void ClickRate();

    void Start() override;
    void Update() override;

  private:
    void SonarClick();
    // The drawing shows the drift in steps (vx::RawImage::step), so the frames between two
    // steps would show nothing new: the window's loop sleeps until the next step is due.
    vx::Sequence EsperarPasoFondo();
    void Disparar(const char* trigger);
};

}  // namespace vorlix
