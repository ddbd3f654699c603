// What the match plays and shows around the board: its music, the banner, and the sounds of
// a drop and of a landing, read from the headless audio's record.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/sounds.h"
#include "engine/services.h"
#include "match/partida.h"

namespace vorlix {
namespace {

using prueba::Partida;

using prueba::kFrame;

// The clips started at game time t (within a frame's rounding), music left out.
std::vector<std::string> SonidosEn(const vx::Headless& h, double t) {
    std::vector<std::string> nombres;
    for (const auto& s : h.Played())
        if (s.clip != "music_game" && s.time > t - 1e-6 && s.time < t + 1e-6)
            nombres.push_back(s.clip);
    return nombres;
}
std::vector<std::string> SonidosDesde(const vx::Headless& h, double t) {
    std::vector<std::string> nombres;
    for (const auto& s : h.Played())
        if (s.clip != "music_game" && s.time > t - 1e-6) nombres.push_back(s.clip);
    return nombres;
}

// An ads service that only counts banners.
struct Banners : vx::AdsService {
    int abajo = 0, ocultos = 0;
    bool IsInitialized() const override { return true; }
    void Initialize() override {}
    void GrantConsent() override {}
    bool HasConsent() const override { return true; }
    void ShowBanner(vx::AdPosition p) override { abajo += p == vx::AdPosition::Bottom; }
    void HideBanner() override { ++ocultos; }
    bool IsInterstitialReady() const override { return false; }
    void ShowInterstitial() override {}
    bool IsRewardedReady() const override { return false; }
    void ShowRewarded() override {}
};

TEST(SonidosPartida, TheMatchStartsItsMusicLoopingAndShowsTheBottomBanner) {
    auto anuncios = std::make_unique<Banners>();
    Banners& banners = *anuncios;
    vx::Services::SetAds(std::move(anuncios));
    {
        Partida p(2, 50);
        EXPECT_EQ(banners.abajo, 1);
        EXPECT_EQ(banners.ocultos, 0);
        const vx::PlayedSound* musica = nullptr;
        for (const auto& s : p.h.Played())
            if (s.clip == "music_game") musica = &s;
        ASSERT_NE(musica, nullptr);
        EXPECT_EQ(musica->time, p.inicio);
        EXPECT_TRUE(musica->loop);
        EXPECT_EQ(musica->volume, 1.0f);
        const int voz = musica->voice;
        // Still playing well after the tune's length, on the same player the match keeps.
        p.h.StepSeconds(Sonidos::Obt("music_game")->length() + 1);
        EXPECT_TRUE(p.h.audio().IsPlaying(voz));
        ASSERT_TRUE(p.game->as_cancion);
        EXPECT_TRUE(p.game->as_cancion->isPlaying());
        EXPECT_TRUE(p.game->as_cancion->loop());
    }
    vx::Services::Reset();
}

// A human release plays the click at once; a drop adds the drop sound in the same frame, and
// the landing its own sound.
TEST(SonidosPartida, AReleasePlaysTheClickThenTheDropAndTheLandingItsSound) {
    struct Caso {
        const char* nombre;
        bool columnaLlena;
        bool listo;
        std::vector<std::string> alSoltar;
    };
    const Caso casos[] = {
        {"a free column", false, true, {"click", "drop"}},
        {"a full column", true, true, {"click"}},
        {"the pointer not ready", false, false, {}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        Partida p(2, 50);
        ASSERT_TRUE(p.EsperarTurnoHumano());
        if (c.columnaLlena)
            for (int y = 0; y < 6; ++y) p.caja->mPosicionesEstado(4, y) = y % 2 + 1;
        if (!c.listo) p.puntero->NotReady();
        const double antes = p.tiempo();
        p.h.Press(p.PantallaColumna(4));
        p.h.Step();
        EXPECT_TRUE(SonidosDesde(p.h, antes + kFrame / 2).empty());  // pressing is silent
        p.h.Release(p.PantallaColumna(4));
        p.h.Step();
        const double suelta = p.tiempo();
        EXPECT_EQ(SonidosDesde(p.h, suelta - kFrame / 2), c.alSoltar);
        for (const auto& s : p.h.Played())
            if (s.time > antes) {
                EXPECT_EQ(s.volume, 1.0f) << s.clip;
            }
        if (p.NumFichas() == 0) {
            p.h.StepSeconds(1);
            EXPECT_EQ(SonidosDesde(p.h, suelta + kFrame / 2), std::vector<std::string>{});
            continue;
        }
        const double aterriza = p.EsperarAterrizaje(p.UltimaFicha());
        EXPECT_EQ(SonidosDesde(p.h, suelta + kFrame / 2), std::vector<std::string>{"land"});
        EXPECT_EQ(SonidosEn(p.h, aterriza), std::vector<std::string>{"land"});
    }
}

TEST(SonidosPartida, TheComputersDropAndLandingSoundLikeAHumans) {
    Partida p(1, 51);
    p.AvanzarHasta(p.inicio + 2.6 - kFrame);
    EXPECT_TRUE(SonidosDesde(p.h, p.inicio).empty());
    p.AvanzarHasta(p.inicio + 2.6);
    EXPECT_EQ(SonidosEn(p.h, p.tiempo()), std::vector<std::string>{"drop"});
    const double aterriza = p.EsperarAterrizaje(p.UltimaFicha());
    EXPECT_EQ(SonidosEn(p.h, aterriza), std::vector<std::string>{"land"});
    EXPECT_EQ(SonidosDesde(p.h, p.inicio), (std::vector<std::string>{"drop", "land"}));
}

}  // namespace
}  // namespace vorlix
