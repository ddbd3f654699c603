// The end of a match, case by case as the table of results gives it: the result objects and
// text, the sounds (the crying loops), the debug line and the banner.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "app/sounds.h"
#include "core/log.h"
#include "match/anuncios.h"
#include "match/partida.h"

namespace vorlix {
namespace {

using prueba::Partida;

using prueba::kFrame;
constexpr const char* kLineaFin = "Debug ->-SIIIII hay 4 linea";

struct CasoResultado {
    const char* nombre;
    int jugadores;
    int ganador;        // 3: a draw by a full board
    const char* texto;  // text code of the result
    bool corona;        // with the particles
    bool win1, win2, lose1, draw;
    const char* sonido;  // clip at 1.0 s, "" for none
    bool llanto;         // the crying loop from 2.0 s
};
void PrintTo(const CasoResultado& c, std::ostream* os) {
    *os << c.nombre;
}

// Drops pieces straight into columns, as if played before, so that the last one decides the
// match for `ganador`; only that last landing is acted on. Steps until the match is decided.
void Decidir(Partida& p, int ganador) {
    std::vector<std::pair<int, int>> jugadas;  // (player, column)
    if (ganador == 3) {
        // A full board with no four in any line: 1122112 / 2211221 alternating.
        for (int x = 0; x < 7; ++x)
            for (int y = 0; y < 6; ++y) jugadas.push_back({1 + ((x / 2 + y + (x == 6)) % 2), x});
    } else {
        for (int y = 0; y < 4; ++y) jugadas.push_back({ganador, y});
        jugadas.push_back({3 - ganador, 0});
    }
    for (auto [jugador, columna] : jugadas) {
        if (CtrlFicha* f = p.UltimaFicha()) f->fichaUsada = true;
        ASSERT_TRUE(p.caja->CrearFichaColumna(columna, jugador, TipoFicha::Normal));
    }
    ASSERT_TRUE(p.h.StepUntil([&] { return p.game->ObtGanador() >= 1; }, 300));
}

class Resultado : public ::testing::TestWithParam<CasoResultado> {
  protected:
    ~Resultado() override { vx::Services::Reset(); }
};

TEST_P(Resultado, ShowsPlaysLogsAndHidesTheBannerAsTheTableSays) {
    const CasoResultado& c = GetParam();
    vx::Log::Capture log;
    auto a = std::make_unique<prueba::AnunciosAnotados>();
    prueba::AnunciosAnotados& anuncios = *a;
    vx::Services::SetAds(std::move(a));
    Partida p(c.jugadores, 50);
    p.h.StepSeconds(0.5);
    ASSERT_EQ(anuncios.llamadas, std::vector<std::string>{"banner"});
    Decidir(p, c.ganador);
    const double fin = p.tiempo();
    const Ctrl_Game& g = *p.game;
    ASSERT_EQ(g.ObtGanador(), c.ganador);

    // At once: the result, the debug line, the banner gone.
    auto visible = [](const vx::Ref<vx::Object>& o) { return o->activeInHierarchy(); };
    EXPECT_EQ(g.txtGanador->text, GameManager::Instance->GetTraduccion(c.texto));
    EXPECT_EQ(visible(g.goCorona), c.corona);
    EXPECT_EQ(visible(g.goParticulasWin), c.corona);
    EXPECT_EQ(visible(g.goWin1), c.win1);
    EXPECT_EQ(visible(g.goWin2), c.win2);
    EXPECT_EQ(visible(g.goLose1), c.lose1);
    EXPECT_EQ(visible(g.goDraw), c.draw);
    EXPECT_EQ(anuncios.llamadas, (std::vector<std::string>{"banner", "hide banner"}));
    auto lineasFin = [&log] {
        int n = 0;
        for (const auto& l : log.lines()) n += l.text == kLineaFin;
        return n;
    };
    EXPECT_EQ(lineasFin(), 1);

    // Then the sound of the result at 1.0 s, and the crying from 2.0 s, looping.
    const double largoLlanto = Sonidos::Obt("cry")->length();
    p.AvanzarHasta(fin + 2.0 + largoLlanto + 1.0);
    std::vector<std::string> sonidos;
    const vx::PlayedSound* llanto = nullptr;
    for (const auto& s : p.h.Played()) {
        if (s.time < fin + kFrame / 2 || s.clip == "mark4") continue;
        if (s.clip == "cry") {
            EXPECT_NEAR(s.time, fin + 2.0, 0.02);
            llanto = &s;  // set to loop while it plays, it starts again looping
            continue;
        }
        sonidos.push_back(s.clip);
        EXPECT_NEAR(s.time, fin + 1.0, 0.02) << s.clip;
    }
    EXPECT_EQ(sonidos, *c.sonido ? std::vector<std::string>{c.sonido} : std::vector<std::string>{});
    ASSERT_EQ(llanto != nullptr, c.llanto);
    if (llanto) {
        EXPECT_TRUE(llanto->loop);
        EXPECT_TRUE(p.h.audio().IsPlaying(llanto->voice)) << "well past the clip's length";
    }
    EXPECT_TRUE(visible(g.vFin));
    // Nothing more is asked of the adverts, and the line is written once.
    EXPECT_EQ(anuncios.llamadas, (std::vector<std::string>{"banner", "hide banner"}));
    EXPECT_EQ(lineasFin(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Casos, Resultado,
    ::testing::Values(CasoResultado{"WinAgainstTheComputer", 1, 1, "has_ganado", true, true, false,
                                    false, false, "win", false},
                      CasoResultado{"LossToTheComputer", 1, 2, "has_perdido", false, false, false,
                                    true, false, "lose", true},
                      CasoResultado{"DrawAgainstTheComputer", 1, 3, "ttt_draw", false, false, false,
                                    false, true, "", false},
                      CasoResultado{"PlayerOneWins", 2, 1, "gana_player1", true, true, false, false,
                                    false, "win", false},
                      CasoResultado{"PlayerTwoWins", 2, 2, "gana_player2", true, false, true, false,
                                    false, "win", false},
                      CasoResultado{"DrawBetweenTwoPlayers", 2, 3, "ttt_draw", false, false, false,
                                    false, true, "win", false}),
    [](const auto& info) { return std::string(info.param.nombre); });

}  // namespace
}  // namespace vorlix
