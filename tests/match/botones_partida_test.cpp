// The buttons that replay, restart or leave a match: each clicks, offers an interstitial
// advert, the home button hides the banner, and then the next screen loads, in that order.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/screen_names.h"
#include "match/anuncios.h"
#include "match/partida.h"

namespace vorlix {
namespace {

struct CasoBoton {
    const char* nombre;
    void (Ctrl_Game::*pulsar)();
    double segundos;  // running time before the press; an interstitial needs more than 59
    std::vector<std::string> pasos;
};
void PrintTo(const CasoBoton& c, std::ostream* os) {
    *os << c.nombre;
}

class BotonPartida : public ::testing::TestWithParam<CasoBoton> {
  protected:
    void SetUp() override {
        auto a = std::make_unique<prueba::AnunciosAnotados>();
        anuncios = a.get();
        vx::Services::SetAds(std::move(a));
    }
    void TearDown() override {
        anuncios->alPedir = nullptr;
        p.reset();
        vx::Services::Reset();
    }
    // The clicks played since the last look, then `que`.
    void Anotar(const std::string& que) {
        const auto& sonados = p->h.Played();
        for (; vistos < sonados.size(); ++vistos)
            if (sonados[vistos].clip == "click") pasos.push_back("click");
        if (!que.empty()) pasos.push_back(que);
    }

    prueba::AnunciosAnotados* anuncios = nullptr;
    std::vector<std::string> pasos;
    size_t vistos = 0;
    std::optional<prueba::Partida> p;
};

TEST_P(BotonPartida, ClicksOffersAnInterstitialAndLoadsItsScreenInOrder) {
    const CasoBoton& c = GetParam();
    p.emplace(2, 50);
    p->h.StepSeconds(c.segundos - p->tiempo());
    anuncios->alPedir = [this](const std::string& que) { Anotar(que); };
    p->engine().OnScreenLoaded(GameManager::Instance.get(),
                               [this](const std::string& pantalla) { Anotar("load " + pantalla); });
    vistos = p->h.Played().size();
    (p->game->*c.pulsar)();
    // The load, and the first frame of the new screen (a new match shows the banner again).
    p->h.StepFrames(2);
    Anotar("");
    EXPECT_EQ(pasos, c.pasos);
}

INSTANTIATE_TEST_SUITE_P(
    Casos, BotonPartida,
    ::testing::Values(CasoBoton{"Replay",
                                &Ctrl_Game::ClickReplay,
                                61,
                                {"click", "interstitial", "load JuegoVorlix", "banner"}},
                      CasoBoton{"Restart",
                                &Ctrl_Game::ClickRestart,
                                61,
                                {"click", "interstitial", "load JuegoVorlix", "banner"}},
                      CasoBoton{"Home",
                                &Ctrl_Game::ClickHome,
                                61,
                                {"click", "interstitial", "hide banner", "load Menu"}},
                      // Within the first minute no interstitial is shown; the rest is the same.
                      CasoBoton{"HomeInTheFirstMinute",
                                &Ctrl_Game::ClickHome,
                                30,
                                {"click", "hide banner", "load Menu"}},
                      CasoBoton{"ReplayInTheFirstMinute",
                                &Ctrl_Game::ClickReplay,
                                30,
                                {"click", "load JuegoVorlix", "banner"}}),
    [](const auto& info) { return std::string(info.param.nombre); });

}  // namespace
}  // namespace vorlix
