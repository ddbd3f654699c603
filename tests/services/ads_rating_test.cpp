/*
 * Checks how GameManager deals with ads and with the rating prompt. A fake ads service logs the
 * commands it receives, and the tests compare that log, the stored preferences and the list of
 * opened pages with what each call should leave behind. The fake has to be installed before the
 * game starts, because start-up already talks to the service.
 */
#include <gtest/gtest.h>

#include "app/entorno.h"
#include "app/game_manager.h"
#include "app/pref_keys.h"
#include "engine/ui.h"

using vorlix::GameManager;

namespace {

// An ads service that records what it is asked and is ready when the test says so.
struct AnunciosFalsos : vx::AdsService {
    // The test sets these flags directly to choose what the service answers.
    bool iniciado = false, consentimiento = false;
    bool intersticialListo = true, rewardedListo = true;
    // Commands in the order they arrive. The queries, such as IsInterstitialReady, leave no entry,
    // so a test sees only what was really asked for.
    std::vector<std::string> llamadas;

    bool IsInitialized() const override { return iniciado; }
    void Initialize() override {
        iniciado = true;
        llamadas.push_back("init");
    }
    void GrantConsent() override {
        consentimiento = true;
        llamadas.push_back("consent");
    }
    bool HasConsent() const override { return consentimiento; }
    void ShowBanner(vx::AdPosition p) override {
        llamadas.push_back(p == vx::AdPosition::Bottom ? "banner bottom" : "banner top");
    }
    void HideBanner() override { llamadas.push_back("hide banner"); }
    bool IsInterstitialReady() const override { return intersticialListo; }
    void ShowInterstitial() override { llamadas.push_back("interstitial"); }
    bool IsRewardedReady() const override { return rewardedListo; }
    void ShowRewarded() override { llamadas.push_back("rewarded"); }
};

class AdsRatingTest : public prueba::Entorno {
  protected:
    // The raw pointer is taken before the move, since vx::Services owns the fake from then on.
    // Clearing the log at the end drops the "init" and "consent" of start-up, so each test begins
    // with an empty one.
    void SetUp() override {
        Entorno::SetUp();
        auto a = std::make_unique<AnunciosFalsos>();
        anuncios = a.get();
        vx::Services::SetAds(std::move(a));
        Arrancar();
        gm = GameManager::Instance.get();
        anuncios->llamadas.clear();
    }
    // Steps one frame that ends exactly at running time `t`.
    void IrA(double t) { h->Step(float(t - h->engine().time())); }

    // Borrowed, like gm below: both belong to the run started in SetUp. A test that stops that run
    // and swaps the service must use its own references.
    AnunciosFalsos* anuncios = nullptr;
    GameManager* gm = nullptr;
};

// Ads already started (by an earlier engine of the same process) are left as they are; the
// rest of the start-up, the stored language and the texts, happens all the same.
TEST_F(AdsRatingTest, StartUpInitialisesTheAdsAndGrantsConsentUnlessTheyAreAlreadyStarted) {
    struct Caso {
        const char* nombre;
        bool yaIniciados;
        std::vector<std::string> llamadas;
    };
    for (const Caso& c :
         {Caso{"not started", false, {"init", "consent"}}, Caso{"already started", true, {}}}) {
        SCOPED_TRACE(c.nombre);
        // SetUp has already started a game, so it is stopped and the services are reset; only then
        // does Arrancar go through start-up again with this case's service.
        Parar();
        vx::Services::Reset();
        auto a = std::make_unique<AnunciosFalsos>();
        AnunciosFalsos& nuevos = *a;
        nuevos.iniciado = c.yaIniciados;
        vx::Services::SetAds(std::move(a));
        // Stored before Arrancar, because start-up is what reads the language.
        vx::Prefs::SetString(vorlix::PrefKeys::Idioma, "ES");
        Arrancar();
        EXPECT_EQ(nuevos.llamadas, c.llamadas);
        GameManager& g = *GameManager::Instance;
        EXPECT_EQ(g.language_, vorlix::Texts::LanguageCode::ES);
        ASSERT_TRUE(g.textsContainer_);
        EXPECT_EQ(g.GetTraduccion("tu_turno"), "Tu turno");
    }
}

// Without its window (removed with a screen, or never built) the rating prompt shows
// nothing, and its answers are still stored and acted on.
TEST_F(AdsRatingTest, AMissingRatingWindowIsToleratedAndTheAnswersStillCount) {
    GameManager& g = *gm;
    // The window is taken out of the engine, and after the next step the manager's vRate tests as
    // null.
    h->engine().Remove(g.vRate.get());
    h->Step();
    ASSERT_FALSE(g.vRate);
    struct Caso {
        const char* nombre;
        void (GameManager::*accion)();
        int guardado;  // "rate_mostrado" afterwards
        size_t abiertas;
    };
    for (const Caso c :
         {Caso{"MostrarRate", &GameManager::MostrarRate, 0, 0},
          Caso{"RateNo", &GameManager::RateNo, 1, 0}, Caso{"RateSi", &GameManager::RateSi, 1, 1}}) {
        SCOPED_TRACE(c.nombre);
        // Fresh preferences for each case; otherwise the 1 stored by RateNo would still be there
        // for RateSi and prove nothing.
        vx::Prefs::UseMemory();
        abiertas.clear();
        (g.*c.accion)();
        h->Step();
        EXPECT_EQ(vx::Prefs::GetInt(vorlix::PrefKeys::RateMostrado, 0), c.guardado);
        EXPECT_EQ(abiertas.size(), c.abiertas);
    }
}

TEST_F(AdsRatingTest, InterstitialsComeOnlyWhenReadyAndMoreThanTheIntervalApart) {
    // The rows share one run: time only moves forward, and each row starts from the mark the one
    // before it left. With the mark at -1 the first ad needs a time above 59, so 100 shows it; the
    // next needs more than 160, so 160 fails and 160.1 passes.
    struct Paso {
        double t;
        bool listo;
        bool mostrado;
        float marca;  // tUltimoIntersticial afterwards
    };
    const Paso pasos[] = {
        {30, true, false, -1},  // too early in the run
        {59, true, false, -1},  // exactly -1 + 60: not strictly greater
        {100, true, true, 100},
        {160, true, false, 100},  // exactly 60 s later
        {160.1, true, true, 160.1f},
        {200, false, false, 160.1f},  // none ready: the time stamp stays
        {300, false, false, 160.1f},
        {300.5, true, true, 300.5f},  // ready again: may show at once
    };
    for (const auto& p : pasos) {
        SCOPED_TRACE(p.t);
        IrA(p.t);
        anuncios->intersticialListo = p.listo;
        // Emptied in every row, so the count below covers this one call.
        anuncios->llamadas.clear();
        gm->MostrarIntersticial();
        EXPECT_EQ(anuncios->llamadas.size(), p.mostrado ? 1u : 0u);
        EXPECT_FLOAT_EQ(gm->tUltimoIntersticial, p.marca);
    }
}

TEST_F(AdsRatingTest, BannerAndRewardedGoStraightToTheAdsService) {
    gm->MostrarBanner(true);
    gm->MostrarBanner(false);
    gm->MostrarRewarded();
    // With no rewarded ad ready the second request must not reach the service, which is why the
    // expected list holds "rewarded" once.
    anuncios->rewardedListo = false;
    gm->MostrarRewarded();
    EXPECT_EQ(anuncios->llamadas,
              (std::vector<std::string>{"banner bottom", "hide banner", "rewarded"}));
}

TEST_F(AdsRatingTest, AnsweringTheRatingWindowClosesItForGoodAndOnlyYesOpensTheStore) {
    struct Caso {
        const char* boton;
        bool abreTienda;
    };
    for (const Caso c : {Caso{"BotSi", true}, Caso{"BotNo", false}}) {
        SCOPED_TRACE(c.boton);
        // Each answer writes to a file of its own, so the second case does not start with the
        // first one's answer already stored.
        const auto archivo = datos / (std::string(c.boton) + ".txt");
        vx::Prefs::UseFile(archivo);
        abiertas.clear();
        gm->MostrarRate();
        EXPECT_TRUE(gm->vRate->activeInHierarchy());
        h->Step();
        vx::Object* boton = gm->vRate->Find(c.boton);
        ASSERT_NE(boton, nullptr);
        // A tap at the button's place on screen, not a direct call, so the window must really be
        // receiving input.
        h->Tap(h->ScreenOf(boton->position()));
        h->Step();
        EXPECT_FALSE(gm->vRate->activeSelf());
        EXPECT_EQ(vx::Prefs::GetInt(vorlix::PrefKeys::RateMostrado), 1);
        // Looks in the file itself: the answer has to be written out, not just held in memory.
        EXPECT_NE(prueba::LeerArchivo(archivo).find("i rate_mostrado 1"), std::string::npos);
        if (c.abreTienda) {
            ASSERT_EQ(abiertas.size(), 1u);
            EXPECT_EQ(abiertas[0], "https://vorlix.example/store/apps/details?id=com.vorlix.game");
        } else {
            EXPECT_TRUE(abiertas.empty());
        }
    }
    // Later tests must not go on writing to the last case's file.
    vx::Prefs::UseMemory();
}

TEST_F(AdsRatingTest, TheStoreAddressIsASettingCompletedByThePackageIdentifier) {
    // The address ends in "id=" and the package identifier is appended to it as it stands.
    vx::Settings::Set("store_url", "https://tienda.example/store/apps/details?id=");
    vx::Settings::Set("package_id", "org.ejemplo.vorlix");
    vx::Prefs::SetInt(vorlix::PrefKeys::RateMostrado, 1);
    gm->RateSi();  // the menu's rate button: opens the page whatever was answered before
    EXPECT_EQ(abiertas, (std::vector<std::string>{
                            "https://tienda.example/store/apps/details?id=org.ejemplo.vorlix"}));
    EXPECT_EQ(vx::Prefs::GetInt(vorlix::PrefKeys::RateMostrado), 1);
}

TEST_F(AdsRatingTest, TheShippedSettingsNameAStorePageThatEndsInTheDetailsQuery) {
    vx::Settings::Clear();
    ASSERT_TRUE(vx::Settings::Load(VORLIX_SOURCE_DIR "/assets/settings.ini"));
    const std::string url = vx::Settings::Get("store_url");
    const std::string fin = "/store/apps/details?id=";
    // Must stop the test when it fails: with a shorter address the unsigned subtraction below
    // would wrap round and substr would throw.
    ASSERT_GE(url.size(), fin.size());
    EXPECT_EQ(url.substr(url.size() - fin.size()), fin);
    // Searching backwards from position 0 can only match at the very start, so this is a test for
    // the prefix.
    EXPECT_EQ(url.rfind("https://", 0), 0u);
}

TEST_F(AdsRatingTest, TheRatingWindowShowsAboveTheCurrentScreen) {
    vx::Engine::RegisterScreen("PruebaFin", [](vx::Engine& e) {
        // A button far larger than the prompt's own, which would take the tap if the rating window
        // lay beneath it.
        vx::Object& fin = e.Create("vFin");
        fin.size = {2000, 3000};
        fin.Add<vx::Button>();
    });
    h->engine().LoadScreen("PruebaFin");
    h->Step();
    gm->MostrarRate();
    // Showing the prompt has to leave the manager's object as the last root, after those of the
    // screen loaded later.
    EXPECT_EQ(h->engine().roots().back().get(), &gm->object());
    h->Step();
    vx::Object* no = gm->vRate->Find("BotNo");
    // The window closes only if the tap gets to BotNo and not to the big button.
    h->Tap(h->ScreenOf(no->position()));
    h->Step();
    EXPECT_FALSE(gm->vRate->activeSelf());
}

}  // namespace
