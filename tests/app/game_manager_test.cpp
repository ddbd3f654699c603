/*
 * Starts the persistent managers in a headless engine and checks their start-up language,
 * defaults, order on the object, survival when a screen loads again, and debug output. Each test
 * gets a clean platform from Entorno::SetUp, then starts an engine with Arrancar or builds one by
 * hand in h. State is read through GameManager::Instance, which is set once the persistent object
 * exists and is empty again after Parar. Anything start-up depends on, such as the locale or a
 * stored preference, therefore has to be in place before the engine starts.
 */
#include "app/game_manager.h"

#include <gtest/gtest.h>

#include <optional>

#include "app/audio_manager.h"
#include "app/entorno.h"
#include "app/pref_keys.h"
#include "services/firebase_manager.h"
#include "texts/game_texts_container.h"

using vorlix::AudioManager;
using vorlix::FirebaseManager;
using vorlix::GameManager;
using vorlix::Texts::LanguageCode;

namespace {

class GameManagerTest : public prueba::Entorno {};

// Looks at root objects only and skips those flagged as removed, so a discarded duplicate that is
// still listed does not count.
int Copias(const vx::Engine& e) {
    int n = 0;
    for (const auto& r : e.roots())
        if (!r->removed() && r->name() == "GameManager") ++n;
    return n;
}

// One start of the game. An empty guardado means the key is absent, and it must still be absent
// afterwards.
struct CasoIdioma {
    const char* locale;
    std::optional<std::string> guardado;  // "idioma" in the store, if any
    LanguageCode esperado;
};

TEST_F(GameManagerTest, StartUpRestoresTheStoredLanguageOrFollowsTheDeviceAndWritesNothing) {
    const CasoIdioma casos[] = {
        {"es_ES.UTF-8", std::nullopt, LanguageCode::ES},  // first run on a Spanish device
        {"es_ES.UTF-8", "EN", LanguageCode::EN},          // the stored choice wins
        {"de_DE.UTF-8", std::nullopt, LanguageCode::EN},  // German is never chosen by itself
        {"pt_BR.UTF-8", "RU", LanguageCode::RU},
        {"fr_FR.UTF-8", "Klingon", LanguageCode::FR},  // not a language name: the device's
        {"it_IT.UTF-8", "es", LanguageCode::IT},       // names are exact, case and all
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.locale) + " / " + c.guardado.value_or("(none)"));
        // Store, locale and services are all set before Arrancar, because the language is already
        // settled when it returns.
        vx::Prefs::UseMemory();
        vx::Device::SetLocale(c.locale);
        if (c.guardado) vx::Prefs::SetString(vorlix::PrefKeys::Idioma, *c.guardado);
        vx::Services::Reset();
        Arrancar();
        EXPECT_EQ(GameManager::Instance->language_, c.esperado);
        // Falling back to the device's language is not saved, so a later start on another locale
        // would follow that one. An unusable value such as "Klingon" is also left as it was.
        EXPECT_EQ(vx::Prefs::HasKey(vorlix::PrefKeys::Idioma), c.guardado.has_value());
        if (c.guardado) {
            EXPECT_EQ(vx::Prefs::GetString(vorlix::PrefKeys::Idioma), *c.guardado);
        }
        // Assigning a new engine to h destroys the old one last, so without this the next case
        // would construct its engine while the previous managers are still alive.
        Parar();
    }
}

TEST_F(GameManagerTest, FreshRunStartsWithDefaultsAndStartsTheAdsWithConsent) {
    Arrancar();
    GameManager& gm = *GameManager::Instance;
    EXPECT_EQ(gm.numJugadores, 1);
    EXPECT_FALSE(gm.modoLoco);
    EXPECT_EQ(gm.tUltimoIntersticial, -1.0f);
    EXPECT_EQ(gm.frecuenciaIntersticial, 60.0f);
    EXPECT_EQ(GameManager::PP_audioOnOff, "audio_on");
    EXPECT_EQ(GameManager::PP_language, "idioma");
    EXPECT_TRUE(gm.object().persistent());
    EXPECT_EQ(gm.textsContainer_.get(), gm.object().Get<vorlix::GameTextsContainer>());
    EXPECT_TRUE(vx::Services::Ads().IsInitialized());
    EXPECT_TRUE(vx::Services::Ads().HasConsent());

    // The match choices of one run do not reach the next.
    gm.numJugadores = 2;
    gm.modoLoco = true;
    Parar();
    // The manager behind gm is gone from here on, so the second run must go through Instance
    // again.
    EXPECT_FALSE(GameManager::Instance);
    Arrancar();
    EXPECT_EQ(GameManager::Instance->numJugadores, 1);
    EXPECT_FALSE(GameManager::Instance->modoLoco);
}

TEST_F(GameManagerTest, PersistentObjectCarriesTheManagersInCreationOrderAndAHiddenRatingWindow) {
    Arrancar();
    const auto& comps = GameManager::Instance->object().components();
    // Stops the test before comps[3] could be read out of range; further components after the
    // fourth are allowed.
    ASSERT_GE(comps.size(), 4u);
    EXPECT_NE(dynamic_cast<GameManager*>(comps[0].get()), nullptr);
    EXPECT_NE(dynamic_cast<vorlix::GameTextsContainer*>(comps[1].get()), nullptr);
    EXPECT_NE(dynamic_cast<AudioManager*>(comps[2].get()), nullptr);
    EXPECT_NE(dynamic_cast<FirebaseManager*>(comps[3].get()), nullptr);
    EXPECT_EQ(AudioManager::Instance.get(), comps[2].get());
    EXPECT_EQ(FirebaseManager::Instance.get(), comps[3].get());
    ASSERT_TRUE(GameManager::Instance->vRate);
    EXPECT_FALSE(GameManager::Instance->vRate->activeSelf());
    EXPECT_EQ(GameManager::Instance->vRate->parent(), &GameManager::Instance->object());

    // Another copy made outside any frame goes at once.
    vx::Object& primero = GameManager::Instance->object();
    // Asked for a second object, the call hands back the surviving first one, not the duplicate.
    EXPECT_EQ(&vorlix::CrearObjetoPersistente(h->engine()), &primero);
    h->Step();
    EXPECT_EQ(Copias(h->engine()), 1);
}

TEST_F(GameManagerTest, LoadingTheFirstScreenAgainKeepsTheFirstManagersAndTheirState) {
    // The builder creates the persistent object on every load, so the second LoadScreen really
    // does attempt a second set of managers.
    vx::Engine::RegisterScreen("PruebaPrimera", [](vx::Engine& e) {
        vorlix::CrearObjetoPersistente(e);
        e.Create("contenido");
    });
    h = std::make_unique<vx::Headless>();
    h->engine().LoadScreen("PruebaPrimera");
    h->Step();
    GameManager* primero = GameManager::Instance.get();
    AudioManager* audio = AudioManager::Instance.get();
    FirebaseManager* analitica = FirebaseManager::Instance.get();
    // None of these values is a start-up default (1, false, -1 and, on this English device, EN),
    // so a rebuilt manager would show even if it landed at the same address.
    primero->numJugadores = 2;
    primero->modoLoco = true;
    primero->tUltimoIntersticial = 12.5f;
    primero->language_ = LanguageCode::DE;

    h->engine().LoadScreen("PruebaPrimera");
    h->StepFrames(2);
    EXPECT_EQ(GameManager::Instance.get(), primero);
    EXPECT_EQ(AudioManager::Instance.get(), audio);
    EXPECT_EQ(FirebaseManager::Instance.get(), analitica);
    EXPECT_EQ(primero->numJugadores, 2);
    EXPECT_TRUE(primero->modoLoco);
    EXPECT_EQ(primero->tUltimoIntersticial, 12.5f);
    EXPECT_EQ(primero->language_, LanguageCode::DE);
    EXPECT_EQ(Copias(h->engine()), 1);
}

TEST_F(GameManagerTest, DebugPrintWritesThePrefixDirectlyFollowedByTheText) {
    Arrancar();
    // Drops the start-up lines, so the count below covers DebugPrint alone.
    captura->Clear();
    GameManager::Instance->DebugPrint("abc");
    ASSERT_EQ(captura->lines().size(), 1u);
    EXPECT_EQ(captura->lines()[0].text, "Debug ->abc");
    // Eight characters of "Debug ->" plus three of "abc" make 11, which rules out an added space
    // or line end.
    EXPECT_EQ(captura->lines()[0].text.size(), 11u);
    EXPECT_EQ(captura->lines()[0].level, vx::LogLevel::Normal);
}

}  // namespace
