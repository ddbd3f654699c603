/*
 * Handles the settings panel's buttons and keeps its markers in step with the managers. A new
 * language or sound choice goes to its manager first, and the markers are then redrawn from what
 * that manager holds, so they show the value really in force. Both managers must exist before
 * Start runs.
 */
#include "shell/ctrl_settings.h"

#include "app/audio_manager.h"
#include "app/game_manager.h"
#include "app/pref_keys.h"
#include "core/log.h"
#include "core/prefs.h"
#include "core/settings.h"
#include "engine/device.h"
#include "services/store_page.h"
#include "shell/pulsado.h"

namespace vorlix {
void Ctrl_Settings::Awake() {
    moreGamesAndroid =
        vx::Settings::Get("more_games_url", "https://vorlix.example/store/apps/dev?id=Vorlix");
}

void Ctrl_Settings::Start() {
    ActualizarSonido();
    ActualizarIdiomas();
    if (txtVersion) txtVersion->text = "v " + vx::Device::Version();
}

void Ctrl_Settings::SonarClick() {
    AudioManager::Instance->PlayClick(1.0f);
}

void Ctrl_Settings::ClickIdioma(int iIdioma) {
    Pulsado("language", iIdioma);
    if (iIdioma < 0 || size_t(iIdioma) >= lIdiomas.size()) {
        // A fault of the panel's set-up: a button without a language.
        vx::Log::Error("settings: language button " + std::to_string(iIdioma) + " has no language");
        return;
    }
    const Texts::LanguageCode idioma = lIdiomas[size_t(iIdioma)];
    GameManager::Instance->language_ = idioma;
    vx::Prefs::SetString(PrefKeys::Idioma, std::string(Texts::LanguageName(idioma)));
    ActualizarIdiomas();
    SonarClick();
}

void Ctrl_Settings::ClickSonido(int iSonido) {
    Pulsado("sound", iSonido);
    // Any value other than 1 switches the sound off; the click is requested last, under the new
    // setting.
    AudioManager::Instance->SetVolume(iSonido == 1);
    ActualizarSonido();
    SonarClick();
}

void Ctrl_Settings::CerrarSettings() {
    Pulsado("close");
    object().SetActive(false);
    SonarClick();
}

void Ctrl_Settings::ClickMoreGames() {
    Pulsado("more_games");
    SonarClick();
    vx::Device::OpenURL(moreGamesAndroid);
}

void Ctrl_Settings::ClickRate() {
    Pulsado("store_page");
    SonarClick();
    vx::Device::OpenURL(DireccionTienda());
}

void Ctrl_Settings::ActualizarSonido() {
    const bool encendido = AudioManager::Instance->GetVolume();
    // The two markers are always set to opposite states, from one reading of the switch.
    if (aSonidoOp[0]) aSonidoOp[0]->SetActive(!encendido);
    if (aSonidoOp[1]) aSonidoOp[1]->SetActive(encendido);
}

void Ctrl_Settings::ActualizarIdiomas() {
    const Texts::LanguageCode actual = GameManager::Instance->language_;
    // The shorter list sets the limit: with five languages and four markers, the first four are
    // updated and the fifth button still changes the language.
    for (size_t i = 0; i < lIdiomas.size() && i < aIdiomaSelec.size(); ++i)
        if (aIdiomaSelec[i]) aIdiomaSelec[i]->SetActive(lIdiomas[i] == actual);
}

}  // namespace vorlix
