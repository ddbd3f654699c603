#pragma once
// The application-wide game manager. It lives on the persistent object (built by
// screens/persistent.h), outlives every screen change and is reached from everywhere
// through `Instance`:
//
//   GameManager::Instance->numJugadores        match choice written by the menu
//   GameManager::Instance->GetTraduccion("tu_turno")
//   GameManager::Instance->MostrarIntersticial()
//   GameManager::Instance->DebugPrint("...")   writes "Debug ->..."
//
// Start-up (Awake, once per created copy): a later copy destroys its whole object; the first
// one becomes `Instance`, makes its object persistent, gives the services the texts of the
// game's own adverts, starts the ads service, grants it the data-privacy consent, restores the
// language and finds the text container beside it.
#include <string>

#include "engine/engine.h"
#include "texts/texts.h"

namespace vorlix {

class GameTextsContainer;

class GameManager : public vx::Component {
  public:
    // The live game manager, or none before the first one has started.
    static vx::Ref<GameManager> Instance;

    // Number of human players of the next match: 1 = against the computer, 2 = two players.
    int numJugadores = 1;
    // The crazy rule set is chosen.
    bool modoLoco = false;
    // The match choices of the command line have been applied (they are, once per run, by
    // the first match screen).
    bool opcionesDebugAplicadas = false;
    // Engine running time at which the last interstitial advert was shown (-1: none yet).
    float tUltimoIntersticial = -1;
    // Minimum time, in seconds, from one shown interstitial to the next.
    float frecuenciaIntersticial = 60;
    // Current display language.
    Texts::LanguageCode language_ = Texts::LanguageCode::EN;
    // The text container on the same object, found at start-up.
    vx::Ref<GameTextsContainer> textsContainer_;

    // Preference keys of the sound state and of the language (all keys: pref_keys.h).
    static const std::string PP_audioOnOff;
    static const std::string PP_language;

    // The rating window, shown and hidden as a whole (built with the persistent object).
    vx::Ref<vx::Object> vRate;

    // Text of `sCode` in the current language, with the text table's fallbacks.
    std::string GetTraduccion(const std::string& sCode) const;

    // Adverts and the rating prompt.
    void MostrarBanner(bool mostrar);
    void MostrarIntersticial();
    void MostrarRewarded();
    void MostrarRate();
    void RateSi();
    void RateNo();

    // One log line: "Debug ->" directly followed by `v`. It needs no live manager, so that
    // the analytics check's completion may write from its worker thread at any moment.
    static void DebugPrint(const std::string& v);

    void Awake() override;
    ~GameManager() override;
};

}  // namespace vorlix
