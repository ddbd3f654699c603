#pragma once
// The settings panel over the main menu: language, sound, version, the maker's other games
// and the store page. It keeps no state of its own: the language is the game manager's
// (stored under "idioma" when picked, written out with the next flush), the sound switch the
// audio manager's.
//
// When the panel is first shown it puts the markers on the current choices and writes the
// version label ("v 1.2.0"); later openings show the markers as the last click left them.
#include <array>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/ui.h"
#include "texts/texts.h"

namespace vorlix {

class Ctrl_Settings : public vx::Component {
  public:
    // The language of each language button, in button order, and each button's marker.
    std::vector<Texts::LanguageCode> lIdiomas;
    std::vector<vx::Ref<vx::Object>> aIdiomaSelec;
    // Markers of the sound options: 0 off, 1 on.
    std::array<vx::Ref<vx::Object>, 2> aSonidoOp;
    vx::Ref<vx::Label> txtVersion;

    // Language button number iIdioma (0-based).
    void ClickIdioma(int iIdioma);
    // The sound buttons: 0 off, 1 on.
    void ClickSonido(int iSonido);
    void CerrarSettings();
    void ClickMoreGames();
    // The store page of this application; the rating prompt's answer is left as it is.
    void ClickRate();

    void Awake() override;
    void Start() override;

  private:
    void ActualizarSonido();
    void ActualizarIdiomas();
    void SonarClick();

    // The maker's store page that lists its other games (the setting "more_games_url").
    std::string moreGamesAndroid;
};

}  // namespace vorlix
